// The running program as a packed show (vantorix --pack): whether its own
// file carries a payload (app/show_payload.h) after the player's bytes, and
// the player's bytes for packing a copy.
//
// A marker in the program's data holds the size of the player's own bytes:
// 0 in a plain player, which therefore never reads its own file at start-up;
// --pack writes the size into the copy it makes. So a packed program knows
// where its payload must begin and finds one that is cut short anywhere,
// and packing a packed program replaces its payload instead of adding one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/show_payload.h"

enum class OwnPayload { None, Found, Damaged };

// The payload of the running program. Damaged: `error` is one line naming
// the program file and what is wrong with it.
OwnPayload readOwnPayload(ShowPayload& payload, std::filesystem::path* program, std::string* error);

// The player's own bytes (the running program's, without any payload), with
// the marker set for a payload that follows them. False with a one-line
// message when the file cannot be read or holds no single marker.
bool packableProgramBytes(std::vector<uint8_t>& bytes, std::string* error);
// The same for another plain player's file (the release player): its bytes,
// the marker set; false with a one-line message when it cannot be read or
// holds no single unset marker (a packed program is no plain player).
bool packableProgramBytesOf(const std::filesystem::path& player, std::vector<uint8_t>& bytes, std::string* error);

// The marker's size field in `program` (a copy of the player's bytes) set to
// `size`; false when the marker, holding `current`, is not found exactly once.
bool setPayloadMarker(std::vector<uint8_t>& program, uint64_t current, uint64_t size);
