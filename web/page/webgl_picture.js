// The picture drawn by WebGL 2 with the window's shaders (host/shaders/, embedded as pageShaders
// by web/embed_page_shaders.cmake): nearest, sharp and crt at the canvas's size, from the indices,
// the 256 colours and the processor's own tables (web/page/gpu_picture.h), so that every pixel is
// the processor's. page.js asks for it once; where WebGL 2 cannot draw, the 2D canvas does.
// `softwareToo`: also where the browser draws WebGL in software (a major performance caveat).
const webGlPicture = (canvas, softwareToo) => {
  const gl = canvas.getContext('webgl2', { alpha: false, antialias: false, depth: false, stencil: false,
                                           failIfMajorPerformanceCaveat: !softwareToo });
  if (gl === null) return { why: softwareToo ? 'no WebGL 2 here' : 'no WebGL 2 here but in software' };
  const named = gl.getExtension('WEBGL_debug_renderer_info');
  const name = gl.getParameter(named ? named.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
  // Not every browser says that it draws WebGL in software: its rasterizer's name does.
  if (!softwareToo && /SwiftShader|llvmpipe|softpipe|Software|swrast/i.test(name)) {
    return { why: 'WebGL 2 is drawn in software here (' + name + ')', context: true };
  }
  // The CRT look's glow passes draw light into float textures.
  if (gl.getExtension('EXT_color_buffer_float') === null) {
    return { why: 'WebGL 2 here cannot draw into float textures', context: true };
  }
  const prelude = '#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp usampler2D;\n' +
                  'precision highp isampler2D;\nprecision highp sampler2D;\n';
  // A texture unit a role, the same in every program; the glow's two planes are each pass's input.
  const units = ['indices', 'palette', 'columnFirst', 'columnWeight', 'rowFirst', 'rowWeight', 'lineGain',
                 'maskGain', 'blurred', 'cellColours', 'cellBits', 'spare'];
  const unit = (name) => (name === 'glowing' ? units.indexOf('blurred') : units.indexOf(name));
  const compile = (kind, name, text) => {
    const shader = gl.createShader(kind);
    gl.shaderSource(shader, prelude + text);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
      throw new Error('cannot compile the shader ' + name + ': ' + gl.getShaderInfoLog(shader));
    }
    return shader;
  };
  const vertex = compile(gl.VERTEX_SHADER, 'picture.vert', pageShaders['picture.vert']);
  const program = (file) => {
    const id = gl.createProgram();
    gl.attachShader(id, vertex);
    gl.attachShader(id, compile(gl.FRAGMENT_SHADER, file, pageShaders['common.glsl'] + pageShaders[file]));
    gl.linkProgram(id);
    if (!gl.getProgramParameter(id, gl.LINK_STATUS)) {
      throw new Error('cannot link the shader ' + file + ': ' + gl.getProgramInfoLog(id));
    }
    const locations = new Map();
    const at = (name) => {
      if (!locations.has(name)) locations.set(name, gl.getUniformLocation(id, name));
      return locations.get(name);
    };
    gl.useProgram(id);
    for (const name of [...units, 'glowing']) gl.uniform1i(at(name), unit(name));
    return { id, at };
  };
  let programs;
  try {
    programs = {
      nearest: program('nearest.frag'), sharp: program('sharp.frag'), glowAcross: program('crt_glow_across.frag'),
      glowDown: program('crt_glow_down.frag'), shade: program('crt_shade.frag'),
    };
  } catch (error) {
    return { why: error.message, context: true };
  }

  // A texture of a role, allocated again only when its size or format changes; integer and float
  // textures are complete unfiltered, read by texelFetch.
  const textures = new Map();
  const upload = (name, internal, format, type, width, height, data) => {
    let texture = textures.get(name);
    gl.activeTexture(gl.TEXTURE0 + unit(units.includes(name) ? name : 'spare'));
    if (texture === undefined) {
      textures.set(name, (texture = { id: gl.createTexture(), key: '' }));
      gl.bindTexture(gl.TEXTURE_2D, texture.id);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    }
    gl.bindTexture(gl.TEXTURE_2D, texture.id);
    const key = internal + ' ' + width + ' ' + height;
    if (key === texture.key) {
      if (data !== null) gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, format, type, data);
    } else {
      gl.texImage2D(gl.TEXTURE_2D, 0, internal, width, height, 0, format, type, data);
      texture.key = key;
    }
    return texture.id;
  };
  // A table of the scale's, width × height words from `address` of wasm's memory: whole numbers or floats.
  const table = (name, width, height, address, whole) =>
    upload(name, whole ? gl.R32I : gl.R32F, whole ? gl.RED_INTEGER : gl.RED, whole ? gl.INT : gl.FLOAT, width, height,
           (whole ? HEAP32 : HEAPF32).subarray(address >> 2, (address >> 2) + width * height));
  gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
  gl.pixelStorei(gl.PACK_ALIGNMENT, 1);
  // The text screen goes as indices; the cells' planes and an absent grille are never read.
  upload('cellColours', gl.RG8UI, gl.RG_INTEGER, gl.UNSIGNED_BYTE, 1, 1, new Uint8Array(2));
  upload('cellBits', gl.R8UI, gl.RED_INTEGER, gl.UNSIGNED_BYTE, 1, 1, new Uint8Array(1));
  const framebuffer = gl.createFramebuffer();

  let shown = null;  // the picture's sizes, scale and kernels, drawn again by render()
  // A pass of program `name` over a target of width × height; `more` sets its own uniforms.
  const run = (name, width, height, window, more = () => {}) => {
    const { id, at } = programs[name];
    gl.useProgram(id);
    gl.uniform4i(at('area'), 0, 0, width, height);
    gl.uniform2i(at('targetSize'), width, height);
    gl.uniform1i(at('rowsFromTop'), window);
    gl.uniform2i(at('sourceSize'), shown.sourceWidth, shown.sourceHeight);
    gl.uniform1i(at('textCells'), 0);
    gl.uniform1i(at('columnTaps'), shown.columnTaps);
    gl.uniform1i(at('rowTaps'), shown.rowTaps);
    more(at);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  };
  // The glow's passes draw into a float plane of the source's size, which the next pass reads.
  const intoPlane = (name) => {
    const id = upload(name, gl.RGBA32F, gl.RGBA, gl.FLOAT, shown.sourceWidth, shown.sourceHeight, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, id, 0);
    gl.viewport(0, 0, shown.sourceWidth, shown.sourceHeight);
  };
  const readPlane = (name) => {
    gl.activeTexture(gl.TEXTURE0 + unit('blurred'));
    gl.bindTexture(gl.TEXTURE_2D, textures.get(name).id);
  };
  const render = () => {
    if (shown === null) return;
    if (shown.scale === 2) {
      intoPlane('glowBlurred');
      run('glowAcross', shown.sourceWidth, shown.sourceHeight, 0, (at) => {
        gl.uniform1fv(at('glowAcross'), shown.glowAcross);
        gl.uniform1i(at('glowAcrossSize'), shown.glowAcross.length);
      });
      intoPlane('glowGlowing');
      readPlane('glowBlurred');
      run('glowDown', shown.sourceWidth, shown.sourceHeight, 0, (at) => {
        gl.uniform1fv(at('glowDown'), shown.glowDown);
        gl.uniform1i(at('glowDownSize'), shown.glowDown.length);
        gl.uniform1f(at('glowStrength'), shown.glowStrength);
      });
      readPlane('glowGlowing');
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, shown.width, shown.height);
    run(['nearest', 'sharp', 'shade'][shown.scale], shown.width, shown.height, 1, (at) => gl.uniform1i(at('masked'), shown.masked));
  };

  return {
    name,
    // A GpuPicture at `address`: what is new of it into textures, then drawn.
    draw: (address) => {
      const word = address >> 2;
      const [scale, width, height, sourceWidth, sourceHeight, indices, palette, pictureChanged, tablesChanged,
             columnTaps, columnFirst, columnWeight, rowTaps, rowFirst, rowWeight, lineGain, maskGain,
             glowAcross, glowAcrossSize, glowDown, glowDownSize] = HEAP32.subarray(word, word + 21);
      const floats = (at, count) => HEAPF32.subarray(at >> 2, (at >> 2) + count);
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (pictureChanged) {
        upload('indices', gl.R8UI, gl.RED_INTEGER, gl.UNSIGNED_BYTE, sourceWidth, sourceHeight,
               HEAPU8.subarray(indices, indices + sourceWidth * sourceHeight));
        upload('palette', gl.RGB8UI, gl.RGB_INTEGER, gl.UNSIGNED_BYTE, 256, 1, HEAPU8.subarray(palette, palette + 768));
      }
      if (tablesChanged && scale > 0) {
        table('columnFirst', width, 1, columnFirst, true);
        table('columnWeight', width, columnTaps, columnWeight);
        table('rowFirst', height, 1, rowFirst, true);
        table('rowWeight', height, rowTaps, rowWeight);
      }
      const crt = scale === 2;
      if (tablesChanged && crt) {
        table('lineGain', height, 1, lineGain);
        if (maskGain) table('maskGain', width, 3, maskGain);
        else upload('maskGain', gl.R32F, gl.RED, gl.FLOAT, 1, 1, new Float32Array(1));
      }
      shown = {
        scale, width, height, sourceWidth, sourceHeight, columnTaps, rowTaps, masked: maskGain ? 1 : 0,
        glowAcross: crt ? floats(glowAcross, glowAcrossSize).slice() : null,
        glowDown: crt ? floats(glowDown, glowDownSize).slice() : null,
        glowStrength: HEAPF32[word + 21],
      };
      render();
    },
    // What the canvas shows, RGBA rows from the top (drawn again: the buffer is not kept).
    pixels: () => {
      render();
      const width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
      const bottomUp = new Uint8Array(width * height * 4);
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, bottomUp);
      const data = new Uint8Array(bottomUp.length);
      for (let y = 0; y < height; ++y) data.set(bottomUp.subarray((height - 1 - y) * width * 4, (height - y) * width * 4), y * width * 4);
      return { width, height, data };
    },
  };
};
