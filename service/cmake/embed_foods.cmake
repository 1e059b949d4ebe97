# Writes the shipped food data as a C++ string: -DINPUT=… -DOUTPUT=…
file(READ ${INPUT} text)
set(out "// Generated from data/foods; do not edit.\n#include \"areas/nutrition/food_data.h\"\n\nnamespace qv::nutrition {\n\nnamespace {\nconst char kText[] = R\"qvfoods(${text})qvfoods\";\n}  // namespace\n\nstd::string_view shipped_food_text() { return {kText, sizeof(kText) - 1}; }\n\n}  // namespace qv::nutrition\n")
file(WRITE ${OUTPUT}.tmp "${out}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
