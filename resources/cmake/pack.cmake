# Packs FILES (flat, by their names) into the zip OUT and writes its bytes as
# a C initialiser list into INC. With PASSWORD the entries are encrypted.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
set(names)
foreach(f ${FILES})
  if(f)
    get_filename_component(n ${f} NAME)
    file(COPY ${f} DESTINATION ${STAGE})
    # Same time stamp on every run: the archive's bytes then only change
    # when a file does.
    execute_process(COMMAND touch -d "2000-01-01 00:00:00" ${STAGE}/${n})
    list(APPEND names ${n})
  endif()
endforeach()
list(SORT names)
file(REMOVE ${OUT})
set(args -q -X -9)
if(PASSWORD)
  list(APPEND args -P ${PASSWORD})
endif()
execute_process(COMMAND ${ZIP} ${args} ${OUT} ${names}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zip failed (${rc}) for ${OUT}")
endif()
execute_process(COMMAND ${XXD} -i
                INPUT_FILE ${OUT} OUTPUT_FILE ${INC}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xxd failed (${rc}) for ${OUT}")
endif()
file(RENAME ${INC}.tmp ${INC})
