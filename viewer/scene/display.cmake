# The display loops, the drawing of one surface and the viewer's scene run
# (included by this folder's CMakeLists.txt).
target_sources(viewer_scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/display_2d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_buttons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_fill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/explore.cpp)
# The flatness test must round like the splitting tool's.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/explore.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)

suite_test(draw_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_test.cpp
  LIBS viewer_scene)

# The exploring aids' pieces; the flatness test is checked against the
# splitting tool's own.
suite_test(explore_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/explore_test.cpp
  LIBS viewer_scene fixer)

# End-to-end tests: the built viewer run headless with key scripts, its
# pictures compared with an independent depth rendering of the same scenes.
suite_test(display_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_loop_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/display_picture_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/explore_picture_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/display_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/display_depth_render.cpp
          ${CMAKE_CURRENT_LIST_DIR}/display_scenes.cpp
          ${CMAKE_CURRENT_LIST_DIR}/display_testkit.cpp
  LIBS viewer_platform
  PROGRAMS Glarion)

# The display sequence of many models, placements and views against the depth
# picture, with the viewer's scene code in the test process.
suite_test(display_order_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_order_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/display_depth_render.cpp
          ${CMAKE_CURRENT_LIST_DIR}/display_scenes.cpp
          ${CMAKE_CURRENT_LIST_DIR}/display_testkit.cpp
          ${CMAKE_CURRENT_LIST_DIR}/scene_fixtures.cpp
  LIBS viewer_scene
  PROGRAMS Glarion)

suite_benchmark(draw_benchmark
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/draw_benchmark.cpp
  LIBS viewer_scene)
