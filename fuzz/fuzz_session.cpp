// Fuzzes the panel's session with the link's line (its framing and the turnaround it
// learns) and echo cancelling below it, on virtual time: the input is a script of bytes
// arriving in pieces, ticks, clicks with hostile field texts, the adapter pulled and put back,
// message boxes left up and a slow instrument (see session_script.h). SessionRig checks what a
// technician relies on after every event and aborts on the first breach.

#include "modbus_reference.h"
#include "session_rig.h"
#include "session_script.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!tirno::fuzzing::referenceMatchesDocumentation()) {
        std::fprintf(stderr, "fuzz_session: the reference frames disagree with the "
                             "documentation's examples\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tirno::fuzzing::SessionScript script({data, size});
    tirno::fuzzing::SessionRig rig(script.line());
    rig.play(script);
    return 0;
}
