# The include check against a small tree: b includes a header of a; d one of
# b and one of a; e the header-only folder h; f a header in no target; g a
# header of b; k a header of a in angle brackets.
#   cmake -DCHECK=<check-include-closure.cmake> -DWORK=<scratch folder> -P Cases.cmake
set(tree ${CMAKE_CURRENT_LIST_DIR})
set(failed "")

# Runs the check on the graph whose links are given; its output must hold
# expected, and it passes exactly when expected says so.
function(expect name links expected)
  set(graph "${WORK}/${name}.cmake")
  file(WRITE ${graph} "set(BRIMFALL_TARGETS a b d h e)\n"
    "set(SOURCES_a a/A.cpp a/A.h)\nset(SOURCES_b b/B.cpp b/B.h)\nset(SOURCES_d d/D.cpp)\n"
    "set(SOURCES_h h/H.h)\nset(SOURCES_e e/E.cpp)\n${links}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DGRAPH=${graph} -DSOURCE_DIR=${tree} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "${expected}" at)
  string(FIND "${expected}" "lies within" passes)
  if(at EQUAL -1 OR (passes EQUAL -1 AND rc EQUAL 0) OR (NOT passes EQUAL -1 AND NOT rc EQUAL 0))
    set(failed "${failed}\n${name}: exit ${rc}, said:\n${out}" PARENT_SCOPE)
  endif()
endfunction()

set(legal "set(LINKS_b a)\nset(INTERFACE_b a)\nset(LINKS_d b)\nset(LINKS_e h)")
expect(every_link_given "${legal}" "Every project include lies within its target's links")
string(REPLACE "set(LINKS_d b)" "" d_alone "${legal}")
expect(a_target_links_nothing "${d_alone}" "d/D.cpp includes b/B.h of b, outside the links of d")
string(REPLACE "set(INTERFACE_b a)" "" b_private "${legal}")
expect(a_private_link_reaches_no_user "${b_private}" "d/D.cpp includes a/A.h of a, outside the links of d")
string(REPLACE "set(LINKS_e h)" "" e_alone "${legal}")
expect(a_header_only_target_unlinked "${e_alone}" "e/E.cpp includes h/H.h of h, outside the links of e")
expect(a_header_in_no_target "${legal}\nlist(APPEND BRIMFALL_TARGETS f)\nset(SOURCES_f f/F.cpp)"
  "f/F.cpp includes loose/Loose.h, which belongs to no target")
# g lies below b, yet links b back: the loop makes b's header look reachable.
expect(a_loop_of_targets "${legal}\nlist(APPEND BRIMFALL_TARGETS g)\nset(SOURCES_g g/G.cpp)\nset(LINKS_b a g)\nset(LINKS_g b)"
  "a loop of targets: b -> g -> b")
expect(a_target_linking_itself "${legal}\nset(LINKS_a a)" "a loop of targets: a -> a")
set(k "${legal}\nlist(APPEND BRIMFALL_TARGETS k)\nset(SOURCES_k k/K.cpp)")
expect(a_project_header_in_angle_brackets "${k}\nset(LINKS_k a)"
  "k/K.cpp includes <a/A.h>, a project header in angle brackets")
expect(angle_brackets_outside_the_links "${k}" "k/K.cpp includes a/A.h of a, outside the links of k")

if(failed)
  message(FATAL_ERROR "The include check answered wrongly:${failed}")
endif()
