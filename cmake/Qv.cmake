# qv_library(<name> [DEPS ...]): a static library of every .cpp in the current folder
# (subfolders included), named qv_<name>, usable as Qv::<name>.
function(qv_library name)
  cmake_parse_arguments(QL "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(srcs)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(qv_${name} STATIC ${all})
    target_include_directories(qv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(qv_${name} PUBLIC ${QL_DEPS})
  else()
    # A subsystem whose first window has not been written yet.
    add_library(qv_${name} INTERFACE)
    target_include_directories(qv_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(qv_${name} INTERFACE ${QL_DEPS})
  endif()
  add_library(Qv::${name} ALIAS qv_${name})
endfunction()

# qv_tests(<folder> LIBS ... [WIDGETS]): one test program test_<folder> of every *_test.cpp in
# tests/<folder>; WIDGETS links the test main that starts an offscreen QApplication.
function(qv_tests folder)
  cmake_parse_arguments(QT "WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${folder} ${srcs})
  target_include_directories(test_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  if(QT_WIDGETS)
    target_link_libraries(test_${folder} PRIVATE ${QT_LIBS} qv_testsupport_widgets GTest::gmock)
  else()
    target_link_libraries(test_${folder} PRIVATE ${QT_LIBS} qv_testsupport GTest::gmock)
  endif()
  target_compile_definitions(test_${folder} PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(test_${folder}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()

# qv_copy_guide(<target> <folder>): the user guide (docs/guide) copied into <folder>/guide,
# anew whenever one of its files changes, by the target <target> (built by default).
function(qv_copy_guide target folder)
  file(GLOB_RECURSE guide_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}/guide
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/docs/guide ${folder}/guide
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${guide_files}
    COMMENT "Copying the user guide into ${folder}/guide")
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
