# The corpus of bad media plays what is left of each clip cut short: it needs more than the
# usual two minutes. Each case has its own time limits in the test; Qt 6.4's watchdog may miss
# the step from one data row to the next and then counts the whole function, so its limit is
# raised to cover all the rows together.
get_test_property(integration_tst_bad_clips ENVIRONMENT KESTOVA_BAD_CLIPS_ENV)
list(TRANSFORM KESTOVA_BAD_CLIPS_ENV REPLACE "^QTEST_FUNCTION_TIMEOUT=.*$"
    "QTEST_FUNCTION_TIMEOUT=540000")
set_tests_properties(integration_tst_bad_clips PROPERTIES TIMEOUT 600
    ENVIRONMENT "${KESTOVA_BAD_CLIPS_ENV}")
