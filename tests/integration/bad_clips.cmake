# The corpus of bad media plays what is left of each clip cut short: it needs more than the
# usual two minutes.
set_tests_properties(integration_tst_bad_clips PROPERTIES TIMEOUT 600)
