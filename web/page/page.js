// The page around the show (run before the program starts): the address's settings as its
// arguments, the canvas, the keys, pausing, fullscreen and the touch bar. Nothing is fetched or
// stored.
(() => {
  const element = (id) => document.getElementById(id);
  const root = document.documentElement;

  // ?name=value&... in order: name, value, name, value. The program asks for them (not argv,
  // whose C strings would end a value at its first %00 and drop the rest unseen).
  const settings = [];
  for (const [name, value] of new URLSearchParams(location.search)) settings.push(name, value);

  // Asleep while the tab is hidden: the show holds where it was, as the window holds it after a
  // stall, and goes on from there. Pausing is the player's, in the program.
  let wake = null;
  const release = () => {
    if (document.hidden || wake === null) return;
    const resume = wake;
    wake = null;
    resume();
  };
  document.addEventListener('visibilitychange', release);

  // The animation frames: the show is paced by their times, and draws at each the newest refresh
  // due. A browser on virtual time (a headless test) has no frames: where none comes, a timer
  // stands in, at the time it fires: every 16 ms until a frame has come (well inside the pacer's
  // 100 ms, past which it would lose the time), then after 100 ms (a stalled display).
  let frameTime = performance.now();
  let framesCome = false;
  const nextFrame = () =>
    new Promise((resolve) => {
      let timer = 0;
      const take = (time, fromFrame) => {
        if (timer === 0) return;
        clearTimeout(timer);
        timer = 0;
        framesCome ||= fromFrame;
        frameTime = Math.max(frameTime, time);
        resolve();
      };
      timer = setTimeout(() => take(performance.now(), false), framesCome ? 100 : 16);
      requestAnimationFrame((time) => take(time, true));
    }).then(() => document.hidden && new Promise((resolve) => { wake = resolve; }));

  let fullscreenFallback = false;
  const fullscreenOn = () => document.fullscreenElement != null;
  const toggleFullscreen = () => {
    if (!document.fullscreenEnabled) return;  // the page fills the viewport already
    if (fullscreenOn()) document.exitFullscreen();
    else root.requestFullscreen().catch(() => { fullscreenFallback = true; });
  };

  // The keys wait here, in the order pressed, until the program takes them: a player key as its
  // place in the program's list (pause, step on, step back, faster, slower, 5 s back, 5 s on, the
  // start, quit, the keys' help, the chapter before, the next chapter, the next scale), plus 16 when held down and repeating; Ctrl-Break as 32. Whether
  // a repeat counts is the player's.
  const playerKeys = ['pause', 'stepForward', 'stepBack', 'faster', 'slower', 'seekBack', 'seekForward',
                      'seekStart', 'quit', 'help', 'previousChapter', 'nextChapter', 'nextScale'];
  const repeated = 16;
  const breakKey = 32;
  const seekKey = 64;  // plus the refresh chosen on the seek bar
  const waiting = [];
  // The program takes them all at each of its waits; the bound is only against a runaway.
  const push = (code) => { if (waiting.length < 4096) waiting.push(code); };
  const press = (name) => (repeat) => push(playerKeys.indexOf(name) + (repeat ? repeated : 0));

  // What each action does; keys, the touch bar and the double-click all go through these.
  const actions = {
    break: () => push(breakKey),
    fullscreen: toggleFullscreen,
  };
  for (const name of playerKeys) actions[name] = press(name);
  // The characters the player takes come from the program (its one table, shared by every front
  // end); the named keys are the page's: Ctrl+Break and Ctrl+C are Ctrl-Break, F11 is
  // fullscreen; the player's keys are taken without Ctrl, Alt or Meta. Esc is the browser's (it
  // leaves fullscreen): q quits.
  const characterKeys = new Map();
  const plain = (e) => !e.ctrlKey && !e.altKey && !e.metaKey;
  const keyTable = [
    { matches: (e) => e.ctrlKey && (e.code === 'Pause' || e.key === 'Cancel' || e.code === 'KeyC'), action: 'break' },
    { matches: (e) => e.key === 'F11' && !e.ctrlKey && !e.altKey, action: 'fullscreen' },
    { matches: (e) => plain(e) && e.code === 'Pause', action: 'pause' },
    { matches: (e) => plain(e) && e.code === 'NumpadAdd', action: 'faster' },
    { matches: (e) => plain(e) && e.code === 'NumpadSubtract', action: 'slower' },
    { matches: (e) => plain(e) && e.key === 'ArrowLeft', action: 'seekBack' },
    { matches: (e) => plain(e) && e.key === 'ArrowRight', action: 'seekForward' },
    { matches: (e) => plain(e) && e.key === 'Home', action: 'seekStart' },
    { matches: (e) => plain(e) && e.key === 'PageUp', action: 'previousChapter' },
    { matches: (e) => plain(e) && e.key === 'PageDown', action: 'nextChapter' },
    { matches: (e) => plain(e) && e.key === 'F1', action: 'help' },
    { matches: (e) => plain(e) && characterKeys.has(e.key), action: (e) => characterKeys.get(e.key) },
  ];
  addEventListener('keydown', (event) => {
    const row = keyTable.find((candidate) => candidate.matches(event));
    if (!row) return;
    event.preventDefault();
    if (row.action === 'break' || row.action === 'fullscreen') {
      actions[row.action]();
      return;
    }
    const name = typeof row.action === 'function' ? row.action(event) : row.action;
    actions[name](event.repeat);
  });

  // The bar shows itself on a tap or when the mouse moves, and hides again after a while.
  let quietTimer = 0;
  const showBar = () => {
    element('bar').classList.remove('quiet');
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => element('bar').classList.add('quiet'), 2500);
  };
  let lastPointer = 'mouse';
  let canvas = element('canvas');
  // On the canvas's box, which holds whichever canvas draws.
  const screen = element('screen');
  screen.addEventListener('pointerup', (event) => {
    lastPointer = event.pointerType;
    if (event.pointerType !== 'touch') return;
    actions.pause(false);  // a tap pauses, and the bar gives the rest
    showBar();
  });
  screen.addEventListener('dblclick', () => { if (lastPointer !== 'touch') actions.fullscreen(); });
  addEventListener('mousemove', showBar);
  for (const [id, action] of [['pause', 'pause'], ['back', 'seekBack'], ['start', 'seekStart'], ['forward', 'seekForward']]) {
    element(id).addEventListener('click', () => actions[action](false));
  }
  element('fullscreen').addEventListener('click', () => actions.fullscreen());
  element('fullscreen').hidden = !document.fullscreenEnabled || fullscreenFallback;

  // The seek bar: the show's length in refreshes (the program says it, and again at the end),
  // the place the player stands at, and a place chosen by a click or a drag, sought on release.
  const seek = element('seek');
  let showLength = 1;
  let moment = 0;
  let dragging = false;
  let chapterList = [];
  const placeAt = (refresh) => {
    element('seek-done').style.width = (100 * Math.min(refresh / showLength, 1)) + '%';
    seek.setAttribute('aria-valuenow', String(refresh));
  };
  const refreshAt = (event) => {
    const box = seek.getBoundingClientRect();
    const fraction = box.width > 0 ? Math.min(Math.max((event.clientX - box.left) / box.width, 0), 1) : 0;
    return Math.min(Math.round(fraction * showLength), showLength - 1);
  };
  const markChapters = () => {
    const marks = element('seek-marks');
    marks.replaceChildren(...chapterList.map(({ firstRefresh, title }) => {
      const mark = document.createElement('span');
      mark.className = 'chapter';
      mark.style.left = (100 * Math.min(firstRefresh / showLength, 1)) + '%';
      mark.title = title;
      mark.dataset.firstRefresh = String(firstRefresh);
      return mark;
    }));
  };
  seek.addEventListener('pointerdown', (event) => {
    dragging = true;
    if (seek.setPointerCapture && event.pointerId !== undefined) {
      try { seek.setPointerCapture(event.pointerId); } catch (error) { /* a synthetic pointer */ }
    }
    placeAt(refreshAt(event));
    showBar();
  });
  seek.addEventListener('pointermove', (event) => { if (dragging) placeAt(refreshAt(event)); });
  seek.addEventListener('pointerup', (event) => {
    if (!dragging) return;
    dragging = false;
    push(seekKey + refreshAt(event));
  });
  seek.addEventListener('pointercancel', () => { dragging = false; placeAt(moment); });

  let context = null;
  let image = null;
  let gpu = null;  // webgl_picture.js's, once it draws
  let drawnBy = 'cpu (a 2D canvas: --renderer=cpu)';
  const firstFrame = (graphics) => {
    if (graphics && root.dataset.firstFrameMs === undefined) root.dataset.firstFrameMs = performance.now().toFixed(1);
  };
  Module.page = {
    settings,
    sleep: (milliseconds) =>
      new Promise((resolve) => setTimeout(resolve, milliseconds)).then(
        () => document.hidden && new Promise((resolve) => { wake = resolve; })),
    nextFrame,
    frameTime: () => frameTime,
    takeKey: () => (waiting.length > 0 ? waiting.shift() : -1),
    showLength: (refreshes) => {
      showLength = Math.max(refreshes, 1);
      seek.setAttribute('aria-valuemax', String(showLength));
      placeAt(moment);
      markChapters();
    },
    moment: (refresh) => {
      moment = refresh;
      root.dataset.moment = String(refresh);
      if (refresh >= showLength) Module.page.showLength(refresh + 1);
      else if (!dragging) placeAt(refresh);
    },
    // [{ firstRefresh, title }, ...] in order: a mark on the seek bar each.
    chapters: (list) => {
      chapterList = list;
      markChapters();
    },
    characterKeys: (characters, keys) => {
      characterKeys.clear();
      for (let i = 0; i < characters.length; ++i) characterKeys.set(characters[i], playerKeys[keys[i]]);
    },
    overlay: (lines) => {
      element('overlay').textContent = lines;
      element('overlay').hidden = lines === '';
    },
    paused: (paused) => {
      element('pause').textContent = paused ? 'Play' : 'Pause';
      root.dataset.paused = String(paused);
    },
    passStarted: () => {
      delete root.dataset.exitCode;
      element('exit').hidden = true;
      const text = element('text-screen');
      if (text !== null) text.remove();
    },
    devicePixels: () => {
      const box = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio || 1;
      return { width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) };
    },
    draw: (address, width, height, graphics) => {
      if (canvas.width !== width || canvas.height !== height || image === null) {
        canvas.width = width;
        canvas.height = height;
        context = canvas.getContext('2d', { alpha: false });
        image = context.createImageData(width, height);
      }
      image.data.set(HEAPU8.subarray(address, address + width * height * 4));
      context.putImageData(image, 0, 0);
      firstFrame(graphics);
    },
    // WebGL 2 on the canvas (drawn in software too when `forced`): 1 when it draws, else 0 (why is
    // kept for ?stats). A canvas that gave WebGL a context takes no other: a fresh one stands in.
    startGpu: (forced) => {
      const made = webGlPicture(canvas, forced);
      if (made.draw) gpu = made;
      else if (made.context) {
        const fresh = canvas.cloneNode();
        canvas.replaceWith(fresh);
        canvas = fresh;
      }
      drawnBy = made.draw ? 'gpu (WebGL 2: ' + made.name + ')' : 'cpu (a 2D canvas: ' + made.why + ')';
      return made.draw ? 1 : 0;
    },
    drawOnGpu: (address) => {
      gpu.draw(address);
      firstFrame(HEAP32[(address >> 2) + 3] === 320);
    },
    // With ?stats: who draws ("drawn by gpu (WebGL 2: ...)"), in a corner and on <html data-renderer>.
    renderer: () => {
      root.dataset.renderer = drawnBy.split(' ')[0];
      element('stats').textContent = 'drawn by ' + drawnBy;
      element('stats').hidden = false;
    },
    // What the canvas shows, RGBA rows from the top, for tests.
    pixels: () => (gpu ? gpu.pixels() : context.getImageData(0, 0, canvas.width, canvas.height)),
    ended: (exitCode) => {
      root.dataset.exitCode = String(exitCode);
      element('exit').textContent = 'exit code ' + exitCode;
      element('exit').hidden = false;
    },
    settingError: (message, exitCode) => {
      canvas.hidden = true;
      element('bar').hidden = true;
      element('message').textContent = message;
      element('message').hidden = false;
      root.dataset.exitCode = String(exitCode);
    },
    finalText: (rows) => {
      const text = document.createElement('pre');
      text.id = 'text-screen';
      text.className = 'for-readers';
      text.textContent = rows;
      document.body.append(text);
    },
    hashLine: (line) => {
      let list = element('hashes');
      if (list === null) {
        list = document.createElement('pre');
        list.id = 'hashes';
        list.hidden = true;
        document.body.append(list);
      }
      list.append(line + '\n');  // a text node each: no copy of the list so far
    },
  };
})();
