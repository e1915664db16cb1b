#pragma once
// Registers both procedures with the host: text domain, help, arguments,
// menus and icon.
void query();
