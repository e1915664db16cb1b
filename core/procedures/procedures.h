#pragma once
// Names and texts the plug-in registers with the host.

constexpr const char* PROCEDURE_BASIC = "vilo-plug-in";
constexpr const char* PROCEDURE_ADVANCED = "vilo-plug-in-advanced";
constexpr const char* TEXT_DOMAIN = "gimp20-plugin-vilo";
constexpr int ARGUMENT_COUNT = 16;
