/* A C program that loads libvatolbo.so.1 with dlopen and calls nothing of
 * it: every one-time initialization of the library must have run as it
 * loaded. It reads the library's symbol table from the file the loader
 * mapped and looks at each guard variable of a static (a "_ZGV" symbol;
 * the thread-local ones aside): its first byte is set once the static is
 * built.
 *
 *   guards_done_at_load <library>
 *
 * Exit status 0 when every guard is done (and there is one at least); the
 * symbols of the others on stdout, 1, otherwise. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "test_program.h"

static int Fail(const char* what) { return FailIn("guards_done_at_load", what); }

/* The whole file in memory, or null. */
static unsigned char* ReadFile(const char* path, long* size) {
  FILE* file = fopen(path, "rb");
  unsigned char* bytes = NULL;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) > 0 && fseek(file, 0, SEEK_SET) == 0) {
    bytes = (unsigned char*)malloc((size_t)*size);
    if (bytes != NULL && fread(bytes, 1, (size_t)*size, file) != (size_t)*size) {
      free(bytes);
      bytes = NULL;
    }
  }
  fclose(file);
  return bytes;
}

int main(int argc, char** argv) {
  void* library;
  struct link_map* loaded = NULL;
  unsigned char* image;
  long size = 0;
  const ElfW(Ehdr)* header;
  const ElfW(Shdr)* sections;
  int i;
  int guards = 0;
  int notDone = 0;
  if (argc != 2) return Fail("usage: guards_done_at_load <library>");
  library = dlopen(argv[1], RTLD_NOW);
  if (library == NULL) return Fail(dlerror());
  if (dlinfo(library, RTLD_DI_LINKMAP, &loaded) != 0 || loaded == NULL) return Fail(dlerror());
  image = ReadFile(loaded->l_name, &size);
  if (image == NULL || size < (long)sizeof(ElfW(Ehdr))) return Fail("cannot read the library's file");
  header = (const ElfW(Ehdr)*)image;
  if (memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_shoff == 0 ||
      (long)(header->e_shoff + (ElfW(Off))header->e_shnum * sizeof(ElfW(Shdr))) > size)
    return Fail("the library's file has no section headers");
  sections = (const ElfW(Shdr)*)(image + header->e_shoff);
  for (i = 0; i < header->e_shnum; ++i) {
    const ElfW(Shdr)* table = &sections[i];
    const ElfW(Sym)* symbols;
    const char* names;
    size_t count;
    size_t k;
    if (table->sh_type != SHT_SYMTAB) continue;
    symbols = (const ElfW(Sym)*)(image + table->sh_offset);
    names = (const char*)(image + sections[table->sh_link].sh_offset);
    count = table->sh_size / sizeof(ElfW(Sym));
    for (k = 0; k < count; ++k) {
      const ElfW(Sym)* symbol = &symbols[k];
      const char* name = names + symbol->st_name;
      if (strncmp(name, "_ZGV", 4) != 0 || symbol->st_shndx == SHN_UNDEF ||
          (symbol->st_info & 0xf) == STT_TLS)
        continue;
      ++guards;
      if (*(const volatile unsigned char*)(loaded->l_addr + symbol->st_value) == 0) {
        printf("%s\n", name);
        ++notDone;
      }
    }
  }
  free(image);
  if (guards == 0) return Fail("no guard variable in the symbol table (is it stripped?)");
  if (notDone > 0) {
    fprintf(stderr, "guards_done_at_load: %d of %d guards not done at load\n", notDone, guards);
    return 1;
  }
  return 0;
}
