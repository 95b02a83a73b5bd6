/* Independent reference for the block cipher's known answers, written from the cipher's own
 * description and kept apart from the engine's code. Not built by CMake: compile and run it
 * once by hand (cc -std=c99 -o kat xtea_known_answers.c && ./kat) and copy its output lines
 * into cipher_test.cpp. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static uint32_t word_at(const unsigned char *p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static void put_word(unsigned char *p, uint32_t w) {
    p[0] = (unsigned char)w;
    p[1] = (unsigned char)(w >> 8);
    p[2] = (unsigned char)(w >> 16);
    p[3] = (unsigned char)(w >> 24);
}

static void schedule(const char *key, uint32_t k[4]) {
    unsigned char bytes[16];
    size_t n = strlen(key);
    memset(bytes, 0, sizeof bytes);
    memcpy(bytes, key, n > 16 ? 16 : n);
    for (int i = 0; i < 4; ++i) k[i] = word_at(bytes + 4 * i);
}

static void block(uint32_t *y, uint32_t *z, const uint32_t k[4]) {
    uint32_t sum = 0;
    for (int i = 0; i < 32; ++i) {
        *y += k[sum & 3] + (((*z << 4) ^ (*z >> 5)) + (*z ^ sum));
        sum += 0x9E3779B9u;
        *z += k[(sum >> 11) & 3] + (((*y << 4) ^ (*y >> 5)) + (*y ^ sum));
    }
}

/* Enciphers n bytes in place: full blocks on their own, the tail masked by the last
 * enciphered block or, under 8 bytes, by the key-derived pair. */
static void encipher(unsigned char *t, size_t n, const char *key) {
    uint32_t k[4];
    schedule(key, k);
    uint32_t a = k[0] ^ k[2] ^ 0x9E3779B9u, b = k[1] ^ k[3] ^ 0x9E3779B9u;
    size_t full = n / 8;
    for (size_t i = 0; i < full; ++i) {
        uint32_t y = word_at(t + 8 * i), z = word_at(t + 8 * i + 4);
        block(&y, &z, k);
        put_word(t + 8 * i, y);
        put_word(t + 8 * i + 4, z);
        a = y;
        b = z;
    }
    size_t rest = n % 8;
    if (rest) {
        unsigned char pad[8] = {0};
        memcpy(pad, t + 8 * full, rest);
        uint32_t y = word_at(pad) ^ a, z = word_at(pad + 4) ^ b;
        put_word(pad, y);
        put_word(pad + 4, z);
        memcpy(t + 8 * full, pad, rest);
    }
}

static void show(const char *text, const char *key) {
    unsigned char buf[256];
    size_t n = strlen(text);
    memcpy(buf, text, n);
    encipher(buf, n, key);
    printf("key \"%s\" text \"%s\" -> ", key, text);
    for (size_t i = 0; i < n; ++i) printf("%02X", buf[i]);
    printf("\n");
}

int main(void) {
    show("", "GlintOptions-15");
    show("A", "GlintOptions-15");
    show("hello", "GlintOptions-15");
    show("ABCDEFGH", "GlintOptions-15");
    show("ABCDEFGHIJKL", "GlintOptions-15");
    show("<options><SessionID>12</SessionID></options>", "GlintOptions-15");
    show("ABCDEFGH", "");
    show("ABCDEFGH", "0123456789abcdefIGNORED");
    show("The quick brown fox", "k");
    return 0;
}
