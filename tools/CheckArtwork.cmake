# Runs the artwork generator into a scratch directory and compares its output with the
# committed pictures, so a layout change without regenerated artwork fails the tests.
#   cmake -DGENERATOR=<ArtworkGenerator> -DSCRATCH=<dir> -DSOURCE_DIR=<repository> -P CheckArtwork.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${SCRATCH}/resources" "${SCRATCH}/artwork-preview.png"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ArtworkGenerator failed (${result})")
endif()

set(pairs
    "resources/kestrovale_v2.rgb|resources/kestrovale_v2.rgb"
    "resources/control-assets-v1.png|resources/control-assets-v1.png"
    "resources/pot-ecb314-transparent-v1.png|resources/pot-ecb314-transparent-v1.png"
    "artwork-preview.png|docs/artwork-preview.png")

foreach(pair IN LISTS pairs)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 generated)
    list(GET pair 1 committed)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${generated}" "${SOURCE_DIR}/${committed}"
                    RESULT_VARIABLE different)
    if(different)
        message(FATAL_ERROR "${committed} is not what the generator draws: run tools/generate-artwork.sh")
    endif()
endforeach()
