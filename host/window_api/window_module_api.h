/* The window module's interface: a table of plain C functions over plain structs, versioned.
 *
 * The module (tarvolink-window.so) is the only code that sees SDL: the window, its renderer and
 * textures, fullscreen, the event pump, the display probe. The program does everything else (the
 * pacing, the keyboard, Ctrl-Break, screenshots) and hands the module finished pictures. Nothing
 * crosses this boundary but the types below: no C++ types, no exceptions, no symbol of the
 * program, so that a module built apart from the program either matches this version or is
 * refused when it is loaded.
 *
 * Change anything below that a module or the program relies on, and raise the version. */
#ifndef INTRO_WINDOW_MODULE_API_H
#define INTRO_WINDOW_MODULE_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define INTRO_WINDOW_MODULE_VERSION 7u

/* The name of the one function the module exports. */
#define INTRO_WINDOW_MODULE_ENTRY "intro_window_module"

/* One open window; the module's own, opaque to the program. */
typedef struct IntroWindow IntroWindow;

/* Who draws the picture at the window's size. AUTO: the GPU where a hardware OpenGL 3.3 core or
 * OpenGL ES 3.0 context answers, the processor (and SDL's renderer) otherwise, a software
 * rasterizer included; GPU: OpenGL whatever draws it, or open fails; CPU: the processor. */
enum { INTRO_WINDOW_RENDERER_AUTO = 0, INTRO_WINDOW_RENDERER_GPU = 1, INTRO_WINDOW_RENDERER_CPU = 2 };

/* How tall a pixel is shown: as a VGA monitor showed it (the picture fills a 4:3 screen), or
 * square. */
enum { INTRO_WINDOW_ASPECT_MONITOR = 0, INTRO_WINDOW_ASPECT_SQUARE = 1 };

typedef struct IntroWindowSettings {
  uint32_t aspect;     /* INTRO_WINDOW_ASPECT_... */
  uint32_t fullscreen; /* nonzero: open in desktop fullscreen */
  int32_t display;     /* the monitor to open on, 0 the first; -1: the window system's choice */
  /* Called when the display goes away under the window (the X server killed, the connection
   * cut; `why` NULL) or refuses one of the window's requests (`why` names the error), from inside
   * the window system's library, which would otherwise end the process itself; it must not
   * return. Installed as soon as the module's video starts; NULL: the library's own ending. */
  void (*display_lost)(const char* why);
  /* The window's icon: rows from the top, one 0xAARRGGBB word a pixel (alpha 0xFF opaque),
   * icon_width words a row, icon_width x icon_height in all; read only while open runs. NULL (or
   * a size not above 0): the window manager's own icon. */
  const uint32_t* icon;
  int32_t icon_width;
  int32_t icon_height;
  uint32_t renderer; /* INTRO_WINDOW_RENDERER_... */
} IntroWindowSettings;

/* A picture to show: rows from the top, one 0x00RRGGBB word a pixel, rows `pitch` words apart
 * (pitch >= width). The module copies it, unless it is the canvas the module lent (below); the
 * words may change once the call returns. */
typedef struct IntroWindowPicture {
  const uint32_t* words;
  int32_t width;
  int32_t height;
  int32_t pitch;
} IntroWindowPicture;

/* Memory the module lends for the next picture, so that it is drawn where the window takes it
 * from (a streaming texture) with no copy: the same layout as a picture, writable, pitch × height
 * words in all. */
typedef struct IntroWindowCanvas {
  uint32_t* words;
  int32_t width;
  int32_t height;
  int32_t pitch;
} IntroWindowCanvas;

/* The picture's scales, as the GPU draws them from the program's tables. */
enum { INTRO_WINDOW_SCALE_NEAREST = 0, INTRO_WINDOW_SCALE_SHARP = 1, INTRO_WINDOW_SCALE_CRT = 2 };

/* One axis of a scale: output pixel o draws on source pixels first[o] … first[o] + taps − 1, with
 * weight[t × output_size + o] for tap t (tap by tap, each a row of output_size weights). */
typedef struct IntroWindowAxis {
  int32_t source_size;
  int32_t output_size;
  int32_t taps;
  const int32_t* first;  /* output_size entries */
  const float* weight;   /* taps × output_size: sharp's in whole 256ths, crt's in 65536ths */
} IntroWindowAxis;

/* The tables a scale is drawn with at one size, the processor's own, so that the GPU computes what
 * the processor computes. `generation` changes whenever any table does: the module takes them
 * again only then. Nearest needs none. */
typedef struct IntroWindowLook {
  uint32_t scale;      /* INTRO_WINDOW_SCALE_... */
  uint64_t generation;
  IntroWindowAxis columns; /* sharp, crt */
  IntroWindowAxis rows;    /* sharp, crt */
  /* crt alone: */
  const float* line_gain;   /* rows.output_size: each output row's scan-line shading */
  const float* mask_gain;   /* 3 × columns.output_size, a channel after the other; NULL: no grille */
  const float* glow_across; /* the glow's kernel along a row, centre first, one side */
  int32_t glow_across_size; /* at most 32 */
  const float* glow_down;
  int32_t glow_down_size;   /* at most 32 */
  float glow_strength;
} IntroWindowLook;

/* A picture for the GPU to draw: the monitor's indices and colours as they are, the scale's tables,
 * and the player's lines over it. */
typedef struct IntroWindowIndexedPicture {
  const uint8_t* indices; /* width × height, rows from the top */
  int32_t width;
  int32_t height;
  const uint8_t* palette; /* 256 colours of 8-bit levels R, G, B */
  const IntroWindowLook* look; /* tables for the picture's place in the drawable, as the state has it */
  /* The lines: premultiplied 0xAARRGGBB words, overlay_width a row, each shown overlay_scale
   * pixels a side from (overlay_x, overlay_y) of the picture's place; NULL: none. */
  const uint32_t* overlay;
  int32_t overlay_x;
  int32_t overlay_y;
  int32_t overlay_width;
  int32_t overlay_height;
  int32_t overlay_scale;
} IntroWindowIndexedPicture;

/* What the event pump reports; other window-system events never reach the program. */
enum {
  INTRO_WINDOW_EVENT_CLOSE = 1,           /* the window was closed, or the session asked to quit */
  INTRO_WINDOW_EVENT_KEY_DOWN = 2,        /* a key went down, or repeats */
  INTRO_WINDOW_EVENT_REDRAW = 3,          /* exposed or resized: the picture needs drawing again */
  INTRO_WINDOW_EVENT_DISPLAY_CHANGED = 4, /* moved to another display: ask its refresh period */
  INTRO_WINDOW_EVENT_DOUBLE_CLICK = 5,    /* the left mouse button clicked twice in the window */
  INTRO_WINDOW_EVENT_WHEEL = 6,           /* the mouse wheel turned: `key` notches, above 0 away from the user */
};

/* A key already held when the window opened or took the keyboard (its press went to another
 * window) is never reported: neither the window system's replay of its press nor its repeats, until
 * it has been released.
 *
 * Key presses carry SDL's numbers as plain integers: the physical key as a USB HID usage number
 * (SDL's scancodes), and SDL's modifier bits. The ones the program itself looks at: */
enum {
  INTRO_WINDOW_KEY_RETURN = 40,
  INTRO_WINDOW_KEY_ESCAPE = 41,
  INTRO_WINDOW_KEY_SPACE = 44,
  INTRO_WINDOW_KEY_F1 = 58,
  INTRO_WINDOW_KEY_F11 = 68,
  INTRO_WINDOW_KEY_F12 = 69,
  INTRO_WINDOW_KEY_PAUSE = 72,
  INTRO_WINDOW_KEY_HOME = 74,
  INTRO_WINDOW_KEY_PAGE_UP = 75,
  INTRO_WINDOW_KEY_PAGE_DOWN = 78,
  INTRO_WINDOW_KEY_RIGHT = 79,
  INTRO_WINDOW_KEY_LEFT = 80,
  INTRO_WINDOW_KEY_KP_MINUS = 86,
  INTRO_WINDOW_KEY_KP_PLUS = 87,
};
enum {
  INTRO_WINDOW_MOD_LSHIFT = 0x0001,
  INTRO_WINDOW_MOD_RSHIFT = 0x0002,
  INTRO_WINDOW_MOD_LCTRL = 0x0040,
  INTRO_WINDOW_MOD_RCTRL = 0x0080,
  INTRO_WINDOW_MOD_LALT = 0x0100,
  INTRO_WINDOW_MOD_RALT = 0x0200,
  INTRO_WINDOW_MOD_NUM = 0x1000,
  INTRO_WINDOW_MOD_CAPS = 0x2000,
};

typedef struct IntroWindowEvent {
  uint32_t type;      /* INTRO_WINDOW_EVENT_... */
  int32_t key;        /* KEY_DOWN: the scancode; WHEEL: the notches turned */
  uint32_t modifiers; /* KEY_DOWN: the modifier bits held */
  uint32_t repeated;  /* KEY_DOWN: nonzero for the keyboard's auto-repeat */
  int32_t character;  /* KEY_DOWN: the key's character in the keyboard's layout, unshifted (SDL's
                         key code), when it is printable ASCII; else 0 */
} IntroWindowEvent;

/* The window as it stands: its size on the desktop, the pixels it draws into (larger on a
 * high-density display), and whether it fills the screen. */
typedef struct IntroWindowState {
  int32_t width;
  int32_t height;
  int32_t drawableWidth;
  int32_t drawableHeight;
  uint32_t fullscreen;
  uint32_t gpu;            /* nonzero: pictures are drawn by OpenGL (show_indexed) */
  char renderer_name[64];  /* what draws: GL's renderer, or SDL's renderer's name */
  uint64_t pictures_shown;
  uint64_t bytes_handed;   /* bytes of pixels handed to the display for all of them */
  uint64_t largest_handed; /* the most for one picture */
} IntroWindowState;

/* Functions that can fail return 0 on success and -1 on failure; last_error then says why, in a
 * sentence that names what failed ("cannot open the window: ..."). All are called from the one
 * thread that opened the window. */
typedef struct IntroWindowModule {
  uint32_t version; /* INTRO_WINDOW_MODULE_VERSION of the module's build */

  /* Nonzero when the window system answers: an X11 or Wayland display, or the video driver that
   * SDL_VIDEODRIVER names. Loads nothing of the window's state. */
  int32_t (*display_reachable)(void);

  /* Opens the window (black until the first picture); NULL on failure. */
  IntroWindow* (*open)(const IntroWindowSettings* settings);
  void (*close)(IntroWindow* window);

  /* The message of the latest failure on this thread. */
  const char* (*last_error)(void);

  /* Lends a canvas of width x height words for the next picture, valid until the next call of
   * show (which may then show it, or any other picture). */
  int32_t (*lend_canvas)(IntroWindow* window, int32_t width, int32_t height, IntroWindowCanvas* canvas);

  /* Shows the picture, scaled to fit the window at its aspect and centred on black, and presents
   * it; with vsync on, this returns at the display's next vsync. */
  int32_t (*show)(IntroWindow* window, const IntroWindowPicture* picture);

  /* Takes the next pending event into *event: 1 when there was one, 0 when none is pending. */
  int32_t (*poll_event)(IntroWindow* window, IntroWindowEvent* event);
  /* Sleeps until an event is pending, or for at most `milliseconds`. */
  void (*wait_event)(IntroWindow* window, int32_t milliseconds);

  /* The time between two vsyncs of the display the window is on, in nanoseconds (the usual 60
   * a second when the display does not say). */
  int64_t (*host_frame_period)(IntroWindow* window);

  /* Between a window and desktop fullscreen; the mouse pointer is hidden in fullscreen. */
  int32_t (*toggle_fullscreen)(IntroWindow* window);

  int32_t (*get_state)(IntroWindow* window, IntroWindowState* state);

  /* Draws the last picture again, without presenting it, and reads back what was drawn: the
   * whole drawable area (the state's drawable size, which `capacity` words must hold), as
   * 0x00RRGGBB words, rows from the top. For tests. */
  int32_t (*read_back)(IntroWindow* window, uint32_t* words, size_t capacity);

  /* The number of monitors the window system has (0 when it does not answer). Loads nothing of
   * the window's state. */
  int32_t (*display_count)(void);

  /* The window's title, UTF-8. */
  int32_t (*set_title)(IntroWindow* window, const char* title);

  /* Draws the picture in its scale at its place (the drawable's largest rectangle of its shape,
   * centred on black) on the GPU and presents it; only where the state says gpu. A look whose
   * sizes are not the place's (the window resized since) is drawn as nearest neighbour. */
  int32_t (*show_indexed)(IntroWindow* window, const IntroWindowIndexedPicture* picture);
} IntroWindowModule;

/* The module's entry: its table when it offers `version`, else NULL; either way *offered is set
 * to the version the module does offer. */
typedef const IntroWindowModule* IntroWindowModuleEntry(uint32_t version, uint32_t* offered);

#ifdef __cplusplus
}
#endif

#endif /* INTRO_WINDOW_MODULE_API_H */
