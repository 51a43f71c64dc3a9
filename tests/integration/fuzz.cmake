# The message-file fuzzer for one minute: fuzz/run.sh builds it with clang 14 in a build of its
# own (inside this build tree), which takes a few minutes the first time. The build is held to
# four compile jobs, and the test holds four of ctest's slots, so the tests beside it keep their
# share of the machine.
kestova_add_script_test(mail_file fuzz ${CMAKE_SOURCE_DIR}/fuzz/run.sh ARGS 60 TIMEOUT 900)
set_property(TEST fuzz_mail_file APPEND PROPERTY ENVIRONMENT KESTOVA_FUZZ_BUILD_JOBS=4)
set_tests_properties(fuzz_mail_file PROPERTIES PROCESSORS 4)
