#pragma once
// The UTF-8 and UTF-16 conversions of the table files (the I/O adaptors' own).
#include "platform/io/Utf16Text.h"

using zarn::io::DecodeUtf8ToUtf16;
using zarn::io::EncodeUtf16ToUtf8;
using zarn::io::Utf16Length;
