# The German run needs the de_DE.UTF-8 locale, which tools/ci/test-servers.sh generates as root;
# without it the run is skipped.
if(KESTOVA_E2E)
    set_tests_properties(e2e_test_german PROPERTIES SKIP_RETURN_CODE 77)
endif()
