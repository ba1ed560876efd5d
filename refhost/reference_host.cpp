// The reference host's reset of everything a test or host program set up.
#include "refhost/reference_host.h"

#include "refhost/boundary.h"
#include "refhost/command_registry.h"
#include "refhost/trace.h"

extern "C" {

void RefHost_Reset(void)
{
    refhost::CallGuarded([] {
        refhost::CommandRegistry::Instance().Reset();
        refhost::ResetTraceSink();
    });
}

}  // extern "C"
