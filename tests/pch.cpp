// Carries the precompiled header that every test program reuses: the
// toolkit and the test framework are most of what a test file compiles.
