#pragma once

namespace kestova {

// The process-wide settings the media engine needs, made once by main() (and by each test
// program and benchmark that runs the real engine) after the application object is made,
// which sets the user's locale: the C numeric locale, and large memory blocks taken from and
// given back to the system directly.
void setUpProcess();

// Fails with a PlatformError when the numeric locale is not C: libmpv refuses to start under
// any other, and an engine made under one would only fail later and less clearly.
void requireEngineLocale();

} // namespace kestova
