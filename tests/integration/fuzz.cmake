# The message-file fuzzer for one minute: fuzz/run.sh builds it with clang 14 in a build of its
# own (inside this build tree), which takes a few minutes the first time. The build is held to
# four compile jobs, and the test holds four of ctest's slots, so the tests beside it keep their
# share of the machine.
kestova_add_script_test(mail_file fuzz ${CMAKE_SOURCE_DIR}/fuzz/run.sh ARGS 60 TIMEOUT 900)
set_property(TEST fuzz_mail_file APPEND PROPERTY ENVIRONMENT KESTOVA_FUZZ_BUILD_JOBS=4)
set_tests_properties(fuzz_mail_file PROPERTIES PROCESSORS 4)

# The verdict reading and the script builders, half a minute each. They share the fuzz build,
# so they run one after another.
foreach(target transcript ftp_script)
    kestova_add_script_test(${target} fuzz ${CMAKE_SOURCE_DIR}/fuzz/run.sh
        ARGS --target fuzz_${target} 30 TIMEOUT 900)
    set_property(TEST fuzz_${target} APPEND PROPERTY ENVIRONMENT KESTOVA_FUZZ_BUILD_JOBS=4)
endforeach()
set_tests_properties(fuzz_mail_file fuzz_transcript fuzz_ftp_script PROPERTIES
    RESOURCE_LOCK fuzz_build PROCESSORS 4)
