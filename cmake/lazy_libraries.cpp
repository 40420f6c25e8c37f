// Loads the ZIP library and OpenSSL's libcrypto when a program first calls one of their
// functions instead of at start-up (vemu_lazy_libraries). Together they carry more relocations
// than everything else a program loads, while most commands never read an archive or take a
// digest. Each function below has the signature of the library's header and forwards to the
// library's own function, looked up once. A function missing here still links: it then comes
// from the shared library, which is loaded at start-up again.
#include <dlfcn.h>
#include <openssl/evp.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>

#ifndef VEMU_LIBZIP_SONAME
#error "VEMU_LIBZIP_SONAME must name the ZIP library to load"
#endif
#ifndef VEMU_LIBCRYPTO_SONAME
#error "VEMU_LIBCRYPTO_SONAME must name libcrypto to load"
#endif

namespace {

void* open_library(const char* soname) {
  void* const handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", soname, dlerror());
    std::abort();
  }
  return handle;
}

void* zip_library() {
  static void* const handle = open_library(VEMU_LIBZIP_SONAME);
  return handle;
}

void* crypto_library() {
  static void* const handle = open_library(VEMU_LIBCRYPTO_SONAME);
  return handle;
}

template <typename Function>
Function resolve(void* library, const char* name) {
  void* const address = dlsym(library, name);
  if (address == nullptr) {
    std::fprintf(stderr, "cannot find %s: %s\n", name, dlerror());
    std::abort();
  }
  return reinterpret_cast<Function>(address);
}

}  // namespace

// Defines `name` with the header's parameters `params`, forwarding `args`.
#define VEMU_LAZY(library, result, name, params, args)                     \
  extern "C" result name params {                                          \
    static const auto real = resolve<decltype(&::name)>(library(), #name); \
    return real args;                                                      \
  }

VEMU_LAZY(zip_library, zip_t*, zip_open, (const char* path, int flags, int* error),
          (path, flags, error))
VEMU_LAZY(zip_library, void, zip_discard, (zip_t * archive), (archive))
VEMU_LAZY(zip_library, const char*, zip_strerror, (zip_t * archive), (archive))
VEMU_LAZY(zip_library, zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags),
          (archive, flags))
VEMU_LAZY(zip_library, const char*, zip_get_name,
          (zip_t * archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags))
VEMU_LAZY(zip_library, void, zip_stat_init, (zip_stat_t * stat), (stat))
VEMU_LAZY(zip_library, int, zip_stat_index,
          (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat),
          (archive, index, flags, stat))
VEMU_LAZY(zip_library, zip_file_t*, zip_fopen_index,
          (zip_t * archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags))
VEMU_LAZY(zip_library, zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t size),
          (file, buffer, size))
VEMU_LAZY(zip_library, int, zip_fclose, (zip_file_t * file), (file))
VEMU_LAZY(zip_library, const char*, zip_file_strerror, (zip_file_t * file), (file))
VEMU_LAZY(zip_library, void, zip_error_init_with_code, (zip_error_t * error, int code),
          (error, code))
VEMU_LAZY(zip_library, const char*, zip_error_strerror, (zip_error_t * error), (error))
VEMU_LAZY(zip_library, void, zip_error_fini, (zip_error_t * error), (error))
VEMU_LAZY(zip_library, void, zip_error_init, (zip_error_t * error), (error))
VEMU_LAZY(zip_library, void, zip_error_set, (zip_error_t * error, int code, int system_code),
          (error, code, system_code))
VEMU_LAZY(zip_library, zip_int64_t, zip_error_to_data,
          (const zip_error_t* error, void* data, zip_uint64_t length), (error, data, length))
VEMU_LAZY(zip_library, zip_t*, zip_open_from_source,
          (zip_source_t * source, int flags, zip_error_t* error), (source, flags, error))
VEMU_LAZY(zip_library, void, zip_source_free, (zip_source_t * source), (source))
VEMU_LAZY(zip_library, zip_source_t*, zip_source_function_create,
          (zip_source_callback callback, void* data, zip_error_t* error), (callback, data, error))
VEMU_LAZY(zip_library, zip_int64_t, zip_source_seek_compute_offset,
          (zip_uint64_t offset, zip_uint64_t length, void* data, zip_uint64_t data_length,
           zip_error_t* error),
          (offset, length, data, data_length, error))

VEMU_LAZY(crypto_library, EVP_MD*, EVP_MD_fetch,
          (OSSL_LIB_CTX * context, const char* algorithm, const char* properties),
          (context, algorithm, properties))
VEMU_LAZY(crypto_library, int, EVP_Digest,
          (const void* data, size_t count, unsigned char* digest, unsigned int* size,
           const EVP_MD* type, ENGINE* engine),
          (data, count, digest, size, type, engine))
