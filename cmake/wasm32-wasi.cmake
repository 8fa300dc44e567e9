# Cross-compiles for wasm32-wasi with clang-14, Debian's wasi-libc sysroot
# (headers and libraries under /usr in the wasm32-wasi multiarch folders) and
# libc++/libc++abi for wasm32. No exceptions: the engine returns failures as values.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)

# Features every current browser engine has: bulk memory for memcpy/memset,
# non-trapping float-to-int conversion, sign extension.
set(QZ_WASM_FEATURES "-mbulk-memory -mnontrapping-fptoint -msign-ext -mmutable-globals")
set(CMAKE_C_FLAGS_INIT "${QZ_WASM_FEATURES}")
set(CMAKE_CXX_FLAGS_INIT "${QZ_WASM_FEATURES} -fno-exceptions -fno-rtti")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
