# Writes a C++ source defining `const char* const <SYMBOL>` holding a text
# file: -DINPUT=… -DOUTPUT=… -DNAMESPACE=… -DSYMBOL=…
file(READ ${INPUT} text)
file(WRITE ${OUTPUT}.tmp "// Generated; do not edit.\nnamespace ${NAMESPACE} {\nextern const char* const ${SYMBOL};\nconst char* const ${SYMBOL} = R\"qvtext(${text})qvtext\";\n}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
