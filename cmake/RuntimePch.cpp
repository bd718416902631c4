// The translation unit that builds the runtime's precompiled headers.
