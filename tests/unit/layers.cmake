# The layers' checks catch what they are for: no Wine, plain builds and scripts.
#
# A call from a layer into a higher one fails its layer check's link: a source that calls
# ui/ is checked as a layer on the log's level (built on request only), and its link must
# fail naming the call.
add_library(layer_planted_upward STATIC EXCLUDE_FROM_ALL layer_planted_upward.cpp)
vrn_layer_check(layer_planted_upward_check LAYER layer_planted_upward BELOW vrn_log EXCLUDE_FROM_ALL)
add_test(NAME ${VRN_ARCH}.layer_upward_call
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_planted_upward_check)
set_tests_properties(${VRN_ARCH}.layer_upward_call PROPERTIES
  PASS_REGULAR_EXPRESSION "undefined reference to `ParseSerialNo")
# The test builds the planted check itself.
vrn_test_needs(layer_upward_call)
# Includes into an equal or higher layer, and a folder without a rank, fail the include
# check, which passes on the tree as it is.
add_test(NAME ${VRN_ARCH}.include_check_violations
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/include_check_violations.sh ${CMAKE_SOURCE_DIR})
vrn_test_needs(include_check_violations)
