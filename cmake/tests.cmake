# One test program for each folder of tests/, the benchmarks and the fuzzers.

include(GoogleTest)

# Every file of the tests reads first how a failed comparison prints our types (tests/support/printers.h): gtest picks
# a type's printer as its template is made, and two files that picked differently would leave one of the two.
list(APPEND BRASK_TEST_PCH "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/printers.h")

# tests/support/ knows only the engine; tests/support/game/ may use everything.
brask_sources(sources tests/support)
list(FILTER sources EXCLUDE REGEX "/tests/support/game/")
brask_library(brask_test_support BRASK_TEST_PCH ${sources})
target_include_directories(brask_test_support PUBLIC tests)
target_link_libraries(brask_test_support PUBLIC brask_engine gmock gtest)

brask_sources(sources tests/support/game)
brask_library(brask_game_test_support BRASK_TEST_PCH ${sources})
target_link_libraries(brask_game_test_support PUBLIC brask_test_support brask_game brask_devserver)

# Programs that take minutes on their own, and how many shards each is dealt out to. None of them starts a test
# program of its own, which would inherit the shard.
set(sharded_folders boot devserver ui screens engine)
set(shards 4)
# Tests of those programs that alone take as long as the rest of a shard: each is an entry of its own, which the shards
# leave out, so that no shard holds two of them and a loaded machine slows each entry by its own work alone.
# The scenarios that take minutes alone.
set(long_scenarios FirstSession.AClientKilledAfterEachSaveResumesThereAndStillReachesTheEnd
                   FirstSession.AnAsteroidFieldSeenUpCloseHoldsNoSweepUp
                   FirstSession.TheViewShowsThePriorityTargetAndThenFollowsTheStrikeFleet)
set(devserver_alone LiveWorldTest.AKilledServerFindsTheWorldAsItWasAfterAnyOrderOrTick
                    DevServerKeptTest.WhatIsNotKeptGivesItsMemoryBack)

file(GLOB folders CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/*)
list(REMOVE_ITEM folders support fuzz checks)
foreach(folder ${folders})
    brask_sources(sources tests/${folder})
    if(NOT sources)
        continue()
    endif()
    brask_program(${folder}_tests BRASK_TEST_PCH ${sources})
    if(folder STREQUAL "core")
        target_link_libraries(core_tests PRIVATE brask_test_support)
    elseif(folder MATCHES "^(engine|tessel)$")
        target_link_libraries(${folder}_tests PRIVATE brask_test_support brask_tessel brask_devserver)
    else()
        target_link_libraries(${folder}_tests PRIVATE brask_game_test_support)
    endif()
    if(folder STREQUAL "scenarios")
        # The whole game against the dev server is one entry a case, so that the cases run side by side: each has a
        # dev server on a free port and folders of its own.
        # The cases that play most of the first session cost minutes of processor time each, which a loaded machine
        # deals out as a share of a core: their guard against a hang is twice the others'.
        list(JOIN long_scenarios ":" long)
        gtest_discover_tests(scenarios_tests TEST_PREFIX scenarios. EXTRA_ARGS --gtest_brief=1 TEST_FILTER "-${long}"
                             DISCOVERY_MODE PRE_TEST PROPERTIES LABELS scenarios)
        gtest_discover_tests(scenarios_tests TEST_PREFIX scenarios. EXTRA_ARGS --gtest_brief=1 TEST_FILTER "${long}"
                             DISCOVERY_MODE PRE_TEST PROPERTIES LABELS scenarios TIMEOUT 1800)
    elseif(folder IN_LIST sharded_folders)
        # The longest of the other programs are dealt out to shards that run side by side.
        foreach(test IN LISTS ${folder}_alone)
            add_test(NAME ${folder}.${test} COMMAND ${folder}_tests --gtest_brief=1 --gtest_filter=${test})
            # A name that no longer matches runs nothing, which is no pass.
            set_tests_properties(${folder}.${test} PROPERTIES LABELS ${folder}
                                 FAIL_REGULAR_EXPRESSION "\\] 0 tests from")
        endforeach()
        list(JOIN ${folder}_alone ":" alone)
        foreach(shard RANGE 1 ${shards})
            math(EXPR index "${shard} - 1")
            if(alone)
                add_test(NAME ${folder}.${shard} COMMAND ${folder}_tests --gtest_brief=1 --gtest_filter=-${alone})
            else()
                add_test(NAME ${folder}.${shard} COMMAND ${folder}_tests --gtest_brief=1)
            endif()
            set_tests_properties(${folder}.${shard} PROPERTIES LABELS ${folder}
                                 ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
        endforeach()
    else()
        add_test(NAME ${folder} COMMAND ${folder}_tests --gtest_brief=1)
        set_tests_properties(${folder} PROPERTIES LABELS ${folder})
    endif()
endforeach()
# Checks over the sources and content, one test each, named after their script in tools/checks/.
file(GLOB checks CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/checks/*.py)
foreach(check ${checks})
    cmake_path(GET check STEM name)
    add_test(NAME check_${name} COMMAND python3 ${check})
    set_tests_properties(check_${name} PROPERTIES LABELS checks)
endforeach()
# The folders' include order (docs/architecture.md, "Layers"), over the sources and the generated code.
add_test(NAME check_includes COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/check-includes --root ${PROJECT_SOURCE_DIR}
                                     ${PROJECT_BINARY_DIR}/generated)
set_tests_properties(check_includes PROPERTIES LABELS checks)
add_test(NAME check_includes_test COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/checks/check_includes_test.py)
set_tests_properties(check_includes_test PROPERTIES LABELS checks)
# The finder of keys that no test reads, on a planted screen, its content and its test.
add_test(NAME unread_keys_test COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/checks/unread_keys_test.py)
set_tests_properties(unread_keys_test PROPERTIES LABELS checks)
# The coverage lists' folding of a function's symbols into one, on a small program built counting.
add_test(NAME coverage_test COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/checks/coverage_test.py)
set_tests_properties(coverage_test PROPERTIES LABELS checks)

brask_sources(sources bench)
if(sources)
    brask_program(brask-bench BRASK_PCH EXCLUDE_FROM_ALL ${sources})
    target_link_libraries(brask-bench PRIVATE brask_game brask_devserver benchmark)
endif()

# In the dev flavour only the fuzzer's own file guides the search; `make fuzz` instruments everything.
add_custom_target(fuzzers)
brask_sources(sources tests/fuzz)
foreach(source ${sources})
    cmake_path(GET source STEM name)
    brask_program(${name} BRASK_PCH EXCLUDE_FROM_ALL ${source})
    # Not -fsanitize=fuzzer-no-link, which the precompiled header would have to share.
    target_compile_options(${name} PRIVATE -fsanitize-coverage=inline-8bit-counters,pc-table,trace-cmp)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE brask_game)
    add_dependencies(fuzzers ${name})
endforeach()

# The test automation's self tests, run inside the client against the dev server by the outside host. The host runs
# the client fast, drawing only the frames that a screenshot asks for, except where a run measures (--require-perf),
# which sees it at the game's own frame rate, drawing every frame.
if(TARGET brask AND TARGET brask-devserver)
    add_test(NAME taf_host COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                                   --filter "+ss" --junit ${PROJECT_BINARY_DIR}/taf-self-tests.xml)
    set_tests_properties(taf_host PROPERTIES LABELS taf TIMEOUT 600)
    # The game's own tests run in their suites below. Twice against one server, the base's, which the smoke suite
    # runs once: the second run finds the accounts, bases and fleets that the first left. The essential suite's check
    # of the base runs before it each time, so that it sees the headquarters at level 1 and then at the level 3 that
    # the base test raised them to, with the buildings that each level brings.
    add_test(NAME taf_Base_twice COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                                        --filter "+n=Base +n=BaseBasics" --runs 2
                                        --junit ${PROJECT_BINARY_DIR}/taf-Base-twice.xml)
    set_tests_properties(taf_Base_twice PROPERTIES LABELS automation TIMEOUT 1500)
    # The performance suite's routes and the sector flood in short: one-second windows and ten fleets, ended after a
    # few seconds of flight; each test must report a measurement block, and a route that names its blocks below each
    # of them, from the framework's frame-rate meter, the game's own monitor or both.
    set(blocks_Basics GLOBAL both LOGIN custom ColdLoadTime both InitialViewLoading both BASE custom
                      BaseFPS framework GALAXY custom GalaxyFPS framework SECTOR custom SectorFPS framework
                      MiningFPS framework BattleFPS framework)
    set(blocks_GameSections GLOBAL both HotLoadTime both base_to_galaxy framework galaxy_to_base framework
                            base_to_sector framework sector_to_galaxy framework galaxy_to_sector framework
                            sector_to_base framework)
    set(blocks_BaseBiomes GLOBAL both Forest_DomBaseFPS framework Desert_DomBaseFPS framework
                          Rocky_DomBaseFPS framework Ice_DomBaseFPS framework)
    set(blocks_UITest UIViews both)
    set(blocks_SectorPerformance SECTOR custom SectorFPS framework)
    set(blocks_MediumSectorScrollPerformance SECTOR custom SectorScrolling_CustomPerf both)
    set(blocks_ReallyBigSectorScrollPerformance ${blocks_MediumSectorScrollPerformance})
    set(blocks_BattlePerformance SECTOR custom SectorFPS framework MiningFPS framework BattleFPS framework)
    set(blocks_QAPlayTest GLOBAL custom QAPlayTestSector framework QAPlayTestBattle framework)
    # The blocks that a route closes one after another, in that order, in each monitor; each reports its blocks in
    # the order they closed, so that one closed at another step of the route, a hop before or after its own, fails.
    set(framework_order_Basics ColdLoadTime InitialViewLoading BaseFPS GalaxyFPS SectorFPS MiningFPS BattleFPS)
    set(custom_order_Basics LOGIN ColdLoadTime InitialViewLoading BASE GALAXY SECTOR)
    set(framework_order_GameSections HotLoadTime base_to_galaxy galaxy_to_base base_to_sector sector_to_galaxy
                                     galaxy_to_sector sector_to_base)
    foreach(test Basics BaseBiomes GameSections UITest SectorPerformance MediumSectorScrollPerformance
                 ReallyBigSectorScrollPerformance BattlePerformance QAPlayTest)
        set(required)
        set(pairs ${blocks_${test}})
        while(pairs)
            list(POP_FRONT pairs block monitor)
            list(APPEND required --require-block ${block} ${monitor})
        endwhile()
        foreach(monitor framework custom)
            if(DEFINED ${monitor}_order_${test})
                list(APPEND required --close-order ${monitor} ${${monitor}_order_${test}})
            endif()
        endforeach()
        add_test(NAME taf_Performance_${test}
                 COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                         --filter "+n=${test}" --param FPS_MEASURE_SEC 1 --require-perf ${required}
                         --junit ${PROJECT_BINARY_DIR}/taf-Performance-${test}.xml)
        set_tests_properties(taf_Performance_${test} PROPERTIES LABELS automation TIMEOUT 1500)
    endforeach()
    # The route that only waits for each screen's loading to settle measures nothing.
    add_test(NAME taf_Performance_WaitUntilLoadingCompletedTest
             COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                     --filter "+n=WaitUntilLoadingCompletedTest"
                     --junit ${PROJECT_BINARY_DIR}/taf-Performance-WaitUntilLoadingCompletedTest.xml)
    set_tests_properties(taf_Performance_WaitUntilLoadingCompletedTest PROPERTIES LABELS automation TIMEOUT 900)
    # A fleet comes home damaged from the corsairs of the home sector and goes to the repair dock; editor-only, as
    # inside the editor. It measures only in the game's own monitor, over the whole test.
    add_test(NAME taf_Performance_RepairFleet
             COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                     --filter "+n=RepairFleet" --param TAF_EDITOR 1 --require-block GLOBAL custom
                     --junit ${PROJECT_BINARY_DIR}/taf-Performance-RepairFleet.xml)
    set_tests_properties(taf_Performance_RepairFleet PROPERTIES LABELS automation TIMEOUT 900)
    # The framework's commands against the running game, which the self-sufficient run above leaves out.
    add_test(NAME taf_CommandsReachTheGame
             COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                     --filter "+n=CommandsReachTheGame" --require-perf
                     --junit ${PROJECT_BINARY_DIR}/taf-CommandsReachTheGame.xml)
    set_tests_properties(taf_CommandsReachTheGame PROPERTIES LABELS taf TIMEOUT 600)
    # The fleet floods of fixed size, each in full: the batched one reports its eight blocks only as it ends, so the
    # host has no measurement to end it early by, the quick one ends after its minute of measuring, and the capital's
    # reports none.
    add_test(NAME taf_FleetFloodDetailed COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host
                                                 --bin $<TARGET_FILE_DIR:brask> --filter "+n=FleetFloodDetailed"
                                                 --require-perf --junit ${PROJECT_BINARY_DIR}/taf-FleetFloodDetailed.xml)
    set_tests_properties(taf_FleetFloodDetailed PROPERTIES LABELS automation TIMEOUT 900)
    foreach(test FleetFloodQuick FleetFloodAtCapitalNode)
        add_test(NAME taf_${test} COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                                          --filter "+n=${test}" --junit ${PROJECT_BINARY_DIR}/taf-${test}.xml)
        set_tests_properties(taf_${test} PROPERTIES LABELS automation TIMEOUT 1200)
    endforeach()
    # Four more players join the first's alliance and send out their fleets, as inside the editor, where it is
    # collected.
    add_test(NAME taf_VisibleAllianceFleets
             COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                     --filter "+n=VisibleAllianceFleets" --param TAF_EDITOR 1
                     --junit ${PROJECT_BINARY_DIR}/taf-VisibleAllianceFleets.xml)
    set_tests_properties(taf_VisibleAllianceFleets PROPERTIES LABELS automation TIMEOUT 1200)
    add_test(NAME taf_FleetFlood COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                                         --filter "+n=FleetFloodSectorStressTest" --param TARGET_FLEETS_TO_CREATE 10
                                         --param TOTAL_FLEETS_TO_CREATE 10 --end-after FleetFloodSectorStressTest 5
                                         --require-perf --junit ${PROJECT_BINARY_DIR}/taf-FleetFlood.xml)
    set_tests_properties(taf_FleetFlood PROPERTIES LABELS automation TIMEOUT 900)
    # The same flood in the sector named, with a pause after each fleet: its block is that of its own target. The
    # player's home sector, which a random pick never enters, is asked for once, and each of the four fleets is
    # followed by a pause of that length, which no other step of the route takes.
    add_test(NAME taf_FleetFloodInANamedSector
             COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                     --filter "+n=FleetFloodSectorStressTest" --param SECTOR_TO_ENTER sec_aurelon
                     --param SLEEP_AFTER_FLEET_CREATION 0.375 --param TARGET_FLEETS_TO_CREATE 4
                     --param TOTAL_FLEETS_TO_CREATE 4 --end-after FleetFloodSectorStressTest 5
                     --require-block SectorFlood4 framework --require-sent SelectSector "[\"sec_aurelon\"]" 1
                     --require-sent _Sleep [0.375] 4 --junit ${PROJECT_BINARY_DIR}/taf-FleetFloodInANamedSector.xml)
    set_tests_properties(taf_FleetFloodInANamedSector PROPERTIES LABELS automation TIMEOUT 900)
    # The alliance, conflict and commander tests, the UI stress test and the clean-up after them, each against a dev
    # server of its own.
    foreach(test Alliance Conflicts TAFCleanUp CommanderAcademyMenu CommanderSkillTreeMenu
                 CommanderSkillTreeMenuBackButton PressAllianceButtonAfterSectorButton)
        # As inside the editor, where the alliance test is collected; twice against one server, whose accounts the
        # second run finds as the first left them.
        add_test(NAME taf_${test} COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                                          --filter "+n=${test}" --param TAF_EDITOR 1 --runs 2
                                          --junit ${PROJECT_BINARY_DIR}/taf-${test}.xml)
        set_tests_properties(taf_${test} PROPERTIES LABELS automation TIMEOUT 900)
    endforeach()
    # The smoke suite as a device runs it, the editor-only ones included: its tests one after another in one client
    # against one dev server, each logging in where the one before left the game. Each test logs in a player of its
    # own, so the suite is dealt out to parts that run side by side, each test in some part: the last takes what the
    # others leave, the first session's long test among it. The longest entries, so they start first.
    set(smoke_parts "Base NavigationDominion NavigationCommonwealth Combat"
                    "Mining BaseRelocation NavigateSectors CommandPoints"
                    "Retrofits Alliance Conflicts TAFCleanUp")
    string(REPLACE " " ";" dealt "${smoke_parts}")
    list(TRANSFORM dealt PREPEND "-n=")
    list(JOIN dealt " " rest)
    list(APPEND smoke_parts "${rest} +t=Smoke")
    list(LENGTH smoke_parts count)
    foreach(part RANGE 1 ${count})
        math(EXPR index "${part} - 1")
        list(GET smoke_parts ${index} tests)
        if(part LESS count)
            string(REPLACE " " " +n=" tests "${tests}")
            set(tests "-!t=Smoke +n=${tests}")
        endif()
        add_test(NAME taf_Smoke.${part}
                 COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask> --filter "${tests}"
                         --param TAF_EDITOR 1 --junit ${PROJECT_BINARY_DIR}/taf-Smoke-${part}.xml)
        set_tests_properties(taf_Smoke.${part} PROPERTIES LABELS automation TIMEOUT 900 COST 500)
    endforeach()
    # The essential suite likewise, twice against one server: the second run finds the accounts that the first left.
    add_test(NAME taf_Essential COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
                                        --filter "+t=Essential" --runs 2 --junit ${PROJECT_BINARY_DIR}/taf-Essential.xml)
    set_tests_properties(taf_Essential PROPERTIES LABELS automation TIMEOUT 900 COST 400)
    # The game's checks of its own ground: the servers reached, and the rotation power against its reference.
    add_test(NAME taf_GameSelfTests COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/taf-host --bin $<TARGET_FILE_DIR:brask>
        --filter "+n=TestInternetAvailability +n=TestKivoInternetAvailability +n=QuaternionPow"
        --junit ${PROJECT_BINARY_DIR}/taf-game-self-tests.xml)
    set_tests_properties(taf_GameSelfTests PROPERTIES LABELS automation TIMEOUT 600)
    # Each of these runs a client and a dev server, both busy: it takes two of the processors that a parallel run
    # deals out, so that the run does not load the machine beyond its cores by itself.
    get_property(entries DIRECTORY PROPERTY TESTS)
    list(FILTER entries INCLUDE REGEX "^taf_")
    set_tests_properties(${entries} PROPERTIES PROCESSORS 2)
endif()
add_test(NAME taf_host_protocol COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/taf/taf_host_test.py)
set_tests_properties(taf_host_protocol PROPERTIES LABELS taf)
