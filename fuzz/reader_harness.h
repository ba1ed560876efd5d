// The profile cache over arbitrary bytes: the input is the text of the
// settings files, and everything that reads them with the cache on must stay
// inside its buffers, deliver what it reports, give the same answer twice and
// load key maps whose tables hold no more than their stored counts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kmfuzz {

// Which files the input becomes follows its length modulo 16: only the user's
// (1), only all users' (2), else both; a missing file sends its scope's
// reads to the settings store.
void RunReaderInput(const std::uint8_t* data, std::size_t size);

}  // namespace kmfuzz
