# The folders' layers run one way: the check of the tree's includes, and of the check itself.
kestova_add_script_test(layers unit ${KESTOVA_PYTHON}
    ARGS ${CMAKE_SOURCE_DIR}/tests/unit/check_layers.py ${CMAKE_SOURCE_DIR} TIMEOUT 60)
kestova_add_script_test(layers_check unit ${KESTOVA_PYTHON}
    ARGS ${CMAKE_SOURCE_DIR}/tests/unit/check_layers.py --self-test TIMEOUT 60)
