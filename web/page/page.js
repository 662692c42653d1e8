// The page around the show (run before the program starts): the address's settings as its
// arguments, the canvas, the keys, pausing, fullscreen and the touch bar. Nothing is fetched or
// stored.
(() => {
  const element = (id) => document.getElementById(id);
  const root = document.documentElement;

  // ?name=value&... in order, as argv: name, value, name, value.
  Module.arguments = [];
  for (const [name, value] of new URLSearchParams(location.search)) Module.arguments.push(name, value);

  // Asleep while the tab is hidden or the show paused: the show holds where it was, as the
  // window holds it after a stall, and goes on from there.
  let paused = false;
  let wake = null;
  const held = () => document.hidden || paused;
  const release = () => {
    if (held() || wake === null) return;
    const resume = wake;
    wake = null;
    resume();
  };
  document.addEventListener('visibilitychange', release);

  let breakPressed = false;
  let fullscreenFallback = false;
  const fullscreenOn = () => document.fullscreenElement != null;
  const toggleFullscreen = () => {
    if (!document.fullscreenEnabled) return;  // the page fills the viewport already
    if (fullscreenOn()) document.exitFullscreen();
    else root.requestFullscreen().catch(() => { fullscreenFallback = true; });
  };
  const togglePause = () => {
    paused = !paused;
    element('pause').textContent = paused ? 'Play' : 'Pause';
    release();
  };

  // What each action does; keys, the touch bar and the double-click all go through these.
  const actions = {
    break: () => { breakPressed = true; },
    fullscreen: toggleFullscreen,
    pause: togglePause,
  };
  // The page's keys: Ctrl+Break and Ctrl+C are Ctrl-Break, F11 is fullscreen. The player's
  // keys join this table.
  const keyTable = [
    { matches: (e) => e.ctrlKey && (e.code === 'Pause' || e.key === 'Cancel' || e.code === 'KeyC'), action: 'break' },
    { matches: (e) => e.key === 'F11' && !e.ctrlKey && !e.altKey, action: 'fullscreen' },
  ];
  addEventListener('keydown', (event) => {
    const row = keyTable.find((candidate) => candidate.matches(event));
    if (!row) return;
    event.preventDefault();
    actions[row.action]();
  });

  // The bar shows itself on a tap or when the mouse moves, and hides again after a while.
  let quietTimer = 0;
  const showBar = () => {
    element('bar').classList.remove('quiet');
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => element('bar').classList.add('quiet'), 2500);
  };
  let lastPointer = 'mouse';
  const canvas = element('canvas');
  canvas.addEventListener('pointerup', (event) => {
    lastPointer = event.pointerType;
    if (event.pointerType !== 'touch') return;
    actions.pause();  // a tap pauses, and the bar gives the rest
    showBar();
  });
  canvas.addEventListener('dblclick', () => { if (lastPointer !== 'touch') actions.fullscreen(); });
  addEventListener('mousemove', showBar);
  element('pause').addEventListener('click', () => actions.pause());
  element('fullscreen').addEventListener('click', () => actions.fullscreen());
  element('fullscreen').hidden = !document.fullscreenEnabled || fullscreenFallback;

  let context = null;
  let image = null;
  Module.page = {
    sleep: (milliseconds) =>
      new Promise((resolve) => setTimeout(resolve, milliseconds)).then(
        () => held() && new Promise((resolve) => { wake = resolve; })),
    devicePixels: () => {
      const box = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio || 1;
      return { width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) };
    },
    takeBreak: () => {
      const pressed = breakPressed;
      breakPressed = false;
      return pressed;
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
      if (graphics && root.dataset.firstFrameMs === undefined) {
        root.dataset.firstFrameMs = performance.now().toFixed(1);
      }
    },
    ended: (exitCode) => {
      root.dataset.exitCode = String(exitCode);
      element('exit').textContent = 'exit code ' + exitCode;
      element('exit').hidden = false;
    },
    settingError: (message) => {
      canvas.hidden = true;
      element('bar').hidden = true;
      element('message').textContent = message;
      element('message').hidden = false;
      root.dataset.exitCode = '2';
    },
    finalText: (rows) => {
      const text = document.createElement('pre');
      text.id = 'text-screen';
      text.className = 'for-readers';
      text.textContent = rows;
      document.body.append(text);
    },
    hashes: (lines) => {
      const list = document.createElement('pre');
      list.id = 'hashes';
      list.hidden = true;
      list.textContent = lines;
      document.body.append(list);
    },
  };
})();
