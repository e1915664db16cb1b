#pragma once
// Marks a text for translation without translating it: the core knows no
// text domain, the hosts translate such texts when they show them. The one
// definition of N_ in the tree; the hosts take it from here.
#ifndef N_
#define N_(text) text
#endif
