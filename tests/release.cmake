# The release checks: scripts on the host, each taking both cores for a minute or more, so
# nothing else runs beside them (RUN_SERIAL).
#   <arch>.release_check  (scripts/check-release.sh) a second build of the same sources in
#                         another folder gives the same bytes; a throwaway certificate signs
#                         the programs, the uninstaller and the setup; SHA256SUMS matches the
#                         packages. Labelled smoke: it runs in the reduced x86 run as well.
#   x64.analysis_planted  (scripts/analyze.py) the analysis finds a planted fault of each kind
#   x64.analysis          clang-tidy and cppcheck find nothing in the shipped sources
# The analysis runs for x64 only: both architectures compile the same sources, but for two
# lines under _WIN64.
math(EXPR vrn_release_timeout "1800 * ${VRN_TEST_TIME_SCALE}")
add_test(NAME ${VRN_ARCH}.release_check
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-release.sh ${CMAKE_BINARY_DIR})
set_tests_properties(${VRN_ARCH}.release_check PROPERTIES
  RUN_SERIAL TRUE TIMEOUT ${vrn_release_timeout} LABELS "release;smoke")
# It builds the packages it checks itself.
vrn_test_needs(release_check)

if(VRN_ARCH STREQUAL "x64")
  add_test(NAME x64.analysis_planted
           COMMAND ${VRN_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/analyze.py --planted ${CMAKE_BINARY_DIR})
  add_test(NAME x64.analysis COMMAND ${VRN_PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/analyze.py ${CMAKE_BINARY_DIR})
  set_tests_properties(x64.analysis_planted PROPERTIES TIMEOUT 300 LABELS analysis)
  set_tests_properties(x64.analysis PROPERTIES RUN_SERIAL TRUE TIMEOUT ${vrn_release_timeout} LABELS analysis)
  # Both read the configured build's compile commands; nothing needs building.
  vrn_test_needs(analysis_planted)
  vrn_test_needs(analysis)
endif()
