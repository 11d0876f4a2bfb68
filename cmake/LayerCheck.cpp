// Compiled once for each layer with that layer's include settings (see src/CMakeLists.txt):
// the build stops here unless the layer reaches its own headers and those of the layers below
// it, and none of a layer above it. This file lies outside src/, so that the search of an
// including file's own folder cannot reach a layer that the settings leave out.
#if !__has_include("platform/Handlers.h")
#error "The platform layer's headers are out of this layer's reach"
#endif
#if __has_include("components/TreeScan.h") != QUENVAR_LAYER_REACHES_COMPONENTS
#error "The components layer's headers are within reach of a layer below it, or out of its own"
#endif
#if __has_include("forms/Main.h") != QUENVAR_LAYER_REACHES_FORMS
#error "The forms layer's headers are within reach of a layer below it, or out of its own"
#endif
