# The display loops, the drawing of one surface and the viewer's scene run
# (included by this folder's CMakeLists.txt).
target_sources(viewer_scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/display_2d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_fill.cpp)
