# Every source of the program, one list a library, as the native build (CMakeLists.txt) and the
# web build (web/CMakeLists.txt) both compile them; and the few files compiled with options of
# their own. Paths are absolute, so that either project can use them.
get_filename_component(intro_source_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The show, above the platform seam (the show's own folders).
set(intro_show_sources
  display/frame.cpp
  display/palette.cpp
  display/screen_effects.cpp
  display/video_mode.cpp
  morph/morph.cpp
  points/particles.cpp
  points/point_set.cpp
  points/projection.cpp
  runtime/break_vector.cpp
  runtime/console.cpp
  runtime/exit.cpp
  runtime/heap.cpp
  show/show.cpp
  tables/trig_tables.cpp
)
# The generator on its own, so that tests can put scripted draws in its place.
set(intro_random_sources runtime/random.cpp)

# The virtual PC beneath the seam.
set(intro_machine_sources
  machine/keyboard.cpp
  machine/machine.cpp
  machine/platform.cpp
  machine/text_screen.cpp
  machine/vga.cpp
)

# The picture pipeline, which every front end draws through (and the text font, generated).
set(intro_picture_sources
  host/picture/crt_passes.cpp
  host/picture/crt_scale.cpp
  host/picture/indexed_picture.cpp
  host/picture/picture_placement.cpp
  host/picture/scale.cpp
  host/picture/scaler.cpp
  host/picture/sharp_scale.cpp
  host/picture/text_screen_renderer.cpp
)
# PNG files: the captures' encoder, the icon's decoder.
set(intro_png_sources
  host/png/png_decoder.cpp
  host/png/png_encoder.cpp
  host/png/run_length_png.cpp
  host/png/striped_png.cpp
)
# The monitor's hashes at chosen refreshes.
set(intro_hashes_sources host/hashes/monitor_hashes.cpp)

# The player every front end shares, and the pacing it runs by.
set(intro_player_sources
  host/pacing/frame_schedule.cpp
  host/pacing/pacer.cpp
  host/player/chapters.cpp
  host/player/player.cpp
  host/player/player_screen.cpp
  host/player/speed_steps.cpp
  host/player/wrapped_lines.cpp
)

# The operating system's pieces: descriptors, signals, clocks, the environment; the abrupt
# ending; new files written whole or not at all, and the line a capture leaves when done.
set(intro_system_sources
  host/ending/abrupt_ending.cpp
  host/files/new_file.cpp
  host/files/publishable_name.cpp
  host/files/written_report.cpp
  host/posix/controlling_terminal.cpp
  host/posix/environment.cpp
  host/posix/fatal_signals.cpp
  host/posix/interrupt_as_break.cpp
  host/posix/local_clock.cpp
  host/posix/posix_host.cpp
  host/posix/standard_output.cpp
  host/posix/system_wall_clock.cpp
  host/posix/write_all.cpp
  host/quoted.cpp
)

# The captures: a video or GIF recording; the frames and the picture of a headless run.
set(intro_record_sources
  host/record/ffmpeg_encoder.cpp
  host/record/gif_encoder.cpp
  host/record/gif_frames.cpp
  host/record/gif_image.cpp
  host/record/output_file.cpp
  host/record/page_buffer.cpp
  host/record/pipe_frame.cpp
  host/record/progress_bar.cpp
  host/record/recorder.cpp
  host/record/recording_chapters.cpp
  host/record/recording.cpp
  host/record/recording_memory.cpp
  host/record/stop_signals.cpp
  host/record/video_format.cpp
  host/record/video_frames.cpp
  host/record/yuv_frame.cpp
)
set(intro_headless_sources
  host/headless/frame_capture.cpp
  host/headless/picture_capture.cpp
)

# The terminal front end.
set(intro_terminal_sources
  host/terminal/brightest_point_reduction.cpp
  host/terminal/cell_encoder.cpp
  host/terminal/half_block_canvas.cpp
  host/terminal/kitty_encoder.cpp
  host/terminal/pixel_image.cpp
  host/terminal/sixel_encoder.cpp
  host/terminal/terminal_answers.cpp
  host/terminal/terminal_colours.cpp
  host/terminal/terminal_detection.cpp
  host/terminal/terminal_front_end.cpp
  host/terminal/terminal_keys.cpp
  host/terminal/terminal_screen.cpp
  host/terminal/terminal_text_screen.cpp
)

# The window front end, in the program: it loads the window module and drives it.
set(intro_window_front_end_sources
  host/window/bios_keys.cpp
  host/window/module_window.cpp
  host/window/overlay_text.cpp
  host/window/refresh_schedule.cpp
  host/window/screenshot.cpp
  host/window/texture_pixels.cpp
  host/window/window_front_end.cpp
  host/window/window_icon_file.cpp
  host/window/window_loader.cpp
  host/window/window_player_keys.cpp
)
# The window module (tarvolink-window.so), the only code that sees SDL.
set(intro_window_module_sources
  host/window_module/display_loss_watch.cpp
  host/window_module/sdl_window.cpp
  host/window_module/window_layout.cpp
  host/window_module/x11_queries.cpp
  host/window_module/window_module_entry.cpp
)

# The shaders the window draws with on the GPU, one set for every GL (no #version line: the
# renderer puts its own first), embedded by cmake/embed_shaders.cmake.
set(intro_shader_sources
  host/shaders/common.glsl
  host/shaders/crt_glow_across.frag
  host/shaders/crt_glow_down.frag
  host/shaders/crt_shade.frag
  host/shaders/nearest.frag
  host/shaders/overlay.frag
  host/shaders/picture.vert
  host/shaders/sharp.frag
  host/shaders/words.frag
)

# The command line.
set(intro_command_line_sources
  host/command_line/command_line.cpp
  host/command_line/help_text.cpp
  host/command_line/option_help.cpp
  host/command_line/option_table.cpp
  host/command_line/option_tokens.cpp
  host/command_line/option_values.cpp
  host/command_line/settings_file.cpp
  host/front_end_choice.cpp
)

set(intro_program_sources host/main.cpp)

foreach(list IN ITEMS show random machine picture png hashes player system record headless terminal window_front_end
                      window_module shader command_line program)
  list(TRANSFORM intro_${list}_sources PREPEND ${intro_source_root}/)
endforeach()

# The CRT look's square roots run as vector instructions only when they need not set errno. Its
# passes, besides, are worth vectorising with a scalar tail for the last columns and gathers for
# the widening, which -O2 alone does not do. (A property of the file in the project that calls this.)
function(intro_source_options)
  set_source_files_properties(${intro_source_root}/host/picture/crt_scale.cpp PROPERTIES COMPILE_OPTIONS -fno-math-errno)
  set_source_files_properties(${intro_source_root}/host/picture/crt_passes.cpp PROPERTIES COMPILE_OPTIONS
                              "-fno-math-errno;$<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=dynamic>")
endfunction()
