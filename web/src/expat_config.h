/* expat's settings for the page's build (WebAssembly, little-endian), in place of the
   header its configure script writes. */
#ifndef QUELLON_EXPAT_CONFIG_H
#define QUELLON_EXPAT_CONFIG_H
#define BYTEORDER 1234
/* The page has no file system and no getrandom: the hash salt, which only guards against
   crafted collisions, is made from the clock. */
#define XML_POOR_ENTROPY 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_UNISTD_H 1
#define XML_CONTEXT_BYTES 1024
#define XML_DTD 1
#define XML_NS 1
#endif
