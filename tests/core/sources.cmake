# SPDX-License-Identifier: MIT
# The sources of the core's tests, under tests/core: core_tests and the two
# programs beside it here, and the browser's build's core_tests.js, which
# compiles them all into one program.
set(core_test_sources
  geometry/numeric_test.cpp
  geometry/vec_matrix_test.cpp
  geometry/number_chars_test.cpp
  geometry/degrees_test.cpp
  viewing/viewing_test.cpp
  viewing/clipper_test.cpp
  viewing/drawing_test.cpp
  viewing/trace_test.cpp
  viewing/camera_geometry_test.cpp
  viewing/stages_test.cpp
  viewing/step_stages_test.cpp
  model/wire_model_test.cpp
  view_settings/fields_fit_test.cpp
  view_settings/number_text_test.cpp
  view_settings/text_to_number_test.cpp
  view_settings/camera_file_test.cpp
  view_settings/camera_moves_test.cpp
  view_settings/presets_test.cpp
  exercise/exercise_test.cpp
  printable_test.cpp)
set(core_test_sources_beside model/scene_reader_test.cpp diagnosis/diagnosis_test.cpp)
