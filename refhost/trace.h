// The reference host's trace sink, where wPrintf delivers its lines.
#pragma once

namespace refhost {

// Removes the installed sink: trace lines go nowhere again.
void ResetTraceSink();

}  // namespace refhost
