#pragma once
// What to tell a user who may not open a port: the device and the group that
// owns it, with the remedy. Reads the file system only; any thread.

#include <string>

// The group that owns the device node; empty when unknown.
std::string OwnerGroup(const std::string& device);
// One sentence; group may be empty.
std::string AccessDeniedText(const std::string& device, const std::string& group);
