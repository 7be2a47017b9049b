# Read by ctest in build-sanitize/ after the tests are listed. The game in a real window leaves
# one allocation of Mesa's software GL driver (made once, from SDL's context creation), which
# Mesa unloads at exit: the report names no module, so lsan.supp cannot match it, and the slow
# unwinder that would reach libGLX_mesa's frames makes the scripted run miss its 60 s. The
# tests that open a window run without the leak check; ASan's memory errors and UBSan still stop
# them.
set_tests_properties(WindowIntegration.MenuIntoHraShowsTheSceneAndTheTask
                     WindowIntegration.RunEndingBeforeItsLastFrameStillSavesTheScreenshot
                     WindowIntegration.AScreenshotThatCannotBeWrittenFailsTheRun PROPERTIES
                     ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
