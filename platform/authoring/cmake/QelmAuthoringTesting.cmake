# A PostgreSQL server on loopback for the tests of the authoring database,
# started once per ctest run by the fixture "qelm_authoring_pg" and stopped
# after the last test that requires it. Those tests find its "host:port" in
# the file "$QELM_TEST_PG_DIR/server" (role usrelm, password tavrok, database
# orvet); without PostgreSQL installed the start is skipped and so is the file.
set(QELM_AUTHORING_PG_DIR ${CMAKE_BINARY_DIR}/authoring-pg)
set_property(GLOBAL PROPERTY QELM_AUTHORING_PG_DIR ${QELM_AUTHORING_PG_DIR})

add_test(NAME authoring_pg_server_start
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tests/pg-test-server.sh start ${QELM_AUTHORING_PG_DIR} 0)
add_test(NAME authoring_pg_server_stop
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tests/pg-test-server.sh stop ${QELM_AUTHORING_PG_DIR})
set_tests_properties(authoring_pg_server_start PROPERTIES
    FIXTURES_SETUP qelm_authoring_pg SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS fixture)
set_tests_properties(authoring_pg_server_stop PROPERTIES
    FIXTURES_CLEANUP qelm_authoring_pg TIMEOUT 120 LABELS fixture)

# qelm_add_pg_test(NAME name SOURCES ... LIBS ... [LABEL unit|e2e])
# As qelm_add_test, for tests that use the server above.
function(qelm_add_pg_test)
    get_property(pg_dir GLOBAL PROPERTY QELM_AUTHORING_PG_DIR)
    qelm_add_test(${ARGN} FIXTURE qelm_authoring_pg ENVIRONMENT QELM_TEST_PG_DIR=${pg_dir})
endfunction()
