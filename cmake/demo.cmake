# cmake --build --preset demo: every program once, with sample input.

set(demo_copy_source ${PROJECT_BINARY_DIR}/demo-source.txt)
file(WRITE ${demo_copy_source} "A file to copy,\nwith two lines.\n")
add_custom_target(demo
  COMMAND sh -c "echo '$ formattour'; \"$0\"" $<TARGET_FILE:formattour>
  COMMAND sh -c "echo '$ fixedreport'; \"$0\"" $<TARGET_FILE:fixedreport>
  COMMAND sh -c "echo '$ echo 6.5 | numberreport'; echo 6.5 | \"$0\"" $<TARGET_FILE:numberreport>
  COMMAND sh -c "echo '$ echo Hello, world. | charecho'; echo Hello, world. | \"$0\"" $<TARGET_FILE:charecho>
  COMMAND sh -c "echo '$ echo demo-source.txt demo-copy.txt | filecopy'; \
echo demo-source.txt demo-copy.txt | \"$0\" && echo '$ cat demo-copy.txt' && cat demo-copy.txt" $<TARGET_FILE:filecopy>
  COMMENT "Every program once:"
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  USES_TERMINAL
  VERBATIM)
