# The page as sent: its style sheet and its layout script put inside it, so
# the first paint waits for no other file and already has the picture's size.
# cmake -DIN=<page/index.html> -DSTYLE=<style.css> -DFIT=<vokemu-fit.js> -DOUT=<site/index.html> -P Page.cmake
file(READ ${IN} page)
file(READ ${STYLE} style)
file(READ ${FIT} fit)
set(link "<link rel=\"stylesheet\" href=\"style.css\">")
set(script "<script src=\"vokemu-fit.js\"></script>")
foreach(tag link script)
  string(FIND "${page}" "${${tag}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${IN} has no ${${tag}}")
  endif()
endforeach()
string(REPLACE "${link}" "<style>\n${style}</style>" page "${page}")
string(REPLACE "${script}" "<script>\n${fit}</script>" page "${page}")
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
