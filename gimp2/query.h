#pragma once
// Registers the three procedures with the host: text domain, help, arguments,
// menus and icon.
void query();
