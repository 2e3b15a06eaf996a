# Writes the GLSL ES 3.00 form of INPUT with ASSEMBLER and compiles it with
# VALIDATOR, which takes the dialect from its "#version 300 es" line.
execute_process(COMMAND ${ASSEMBLER} --es --prelude ${PRELUDE} --one ${INPUT} ${OUTPUT}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "writing the GLSL ES form of ${INPUT} failed: ${err}")
endif()
execute_process(COMMAND ${VALIDATOR} ${OUTPUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the GLSL ES form of ${INPUT} does not compile:\n${out}${err}")
endif()
