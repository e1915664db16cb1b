#pragma once
// Registers the object procedure: arguments, menu entry and icon. Its help
// id is its name, under the help domain query() registers for all three.
void register_object_procedure();
