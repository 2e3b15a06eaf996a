# Assembles INPUT (a stage file with one deliberate error on its line 9) and
# compiles it with VALIDATOR: the compile must fail and report line 9 of
# source string 0, the stage file itself.
execute_process(COMMAND ${ASSEMBLER} --prelude ${PRELUDE} --one ${INPUT} ${OUTPUT}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "assembling ${INPUT} failed: ${err}")
endif()
execute_process(COMMAND ${VALIDATOR} ${OUTPUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the deliberate error in ${INPUT} was not reported")
endif()
if(NOT out MATCHES "ERROR: 0:9:")
  message(FATAL_ERROR "expected an error at 0:9, got:\n${out}${err}")
endif()
