# The source is built in one-way layers: the model, the editor's rules, the Qt
# base, the editor's widgets, the window. All headers are named from src/
# ("ui/LocationAdapter.h"), but a layer's target does not put src/ on the
# include path: it offers only its own headers, as links in a folder of the
# build tree. A layer sees the headers of the layers it links and no others,
# so an include of a higher layer's header fails to compile.
#
# tallix_layer_headers(target pattern...): patterns are globs relative to src/.
function(tallix_layer_headers target)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  foreach(pattern IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${pattern})
    foreach(header IN LISTS headers)
      get_filename_component(folder ${root}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${header} ${root}/${header} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
