// Read before every source of the clang-cl compile check
// (cmake/clang-cl-check.cmake). mingw-w64's headers give the COM interfaces
// their ids for __uuidof (as IID_PPV_ARGS asks) only to GNU compilers, and
// to MSVC's through the Windows SDK's headers: here, the ids of the
// interfaces the program asks for that way, as the SDK declares them.
#pragma once
#ifdef __cplusplus
struct __declspec(uuid("ec5ec8a9-c395-4314-9c77-54d7a935ff70")) IWICImagingFactory;
#endif
