# The message-file fuzzer for one minute: fuzz/run.sh builds it with clang 14 in a build of its
# own (inside this build tree), which takes a few minutes the first time.
kestova_add_script_test(mail_file fuzz ${CMAKE_SOURCE_DIR}/fuzz/run.sh ARGS 60 TIMEOUT 900)
