#pragma once

// The shader program pairs the fuzzer's seeds are made of, each with the
// profile level it is validated at; the GLSL tests compile every one.

namespace agalseeds {

struct Pair {
    int level;
    const char* vertex;
    const char* fragment;
};

inline const Pair kPairs[] = {
    {1, "agal 1 vertex\nm44 o0, a0, c0\nmov v0, a1\n", "agal 1 fragment\ntex t0, v0, s0<2d,linear,mipnone,repeat>\nmov o0, t0\n"},
    {1, "agal 1 vertex\nm34 t0.xyz, a0, c4\nmov t0.w, a0\nmov o0, t0\nmov v0, c[a1.x+2]\nmov v1, a2\n",
     "agal 1 fragment\nsub t0, v0, v1\nkil t0.x\ndp3 t1, v0, v1\nsat t1, t1\nmov o0, t1\n"},
    {0, "agal 1 vertex\nmov o0, a0\nsin t0, a1\ncos t1, a1\nadd v0, t0, t1\n",
     "agal 1 fragment\ntex t0, v0, s1<cube,linear,miplinear,clamp,bias-4>\nnrm t1.xyz, v0\nmov t1.w, v0\nmul t0, t0, t1\nmov o0, t0\n"},
    {3, "agal 2 vertex\nife a0.x, c0.x\nmov v0, a1\nels\nmov v0, a2\neif\nmov o0, a0\n",
     "agal 2 fragment\nddx t0, v0\nddy t1, v0\nslt t2, t0, t1\nmov d0.x, t2.x\nmov o0, t2\nmov o1, t0\n"},
    {5, "agal 4 vertex\ntld t0, a0, s0<2d,nearest,mipnone,clamp>\nmov t1, iid0\nadd o0, t0, t1\nmov v0, a0\n",
     "agal 4 fragment\ntex t0, v0, s0<2d,linear,mipnone,clamp,mode2>\nseq t1, t0, v0\nsne t2, t0, v0\nadd o0, t1, t2\n"},
    {1, "agal 1 vertex\ndiv t0, a0, c1\nrcp t1, a1.yzwx\npow t2, a0, a1\nmov o0, t0\nmov v0, t1\nmov v1, t2\n",
     "agal 1 fragment\nmax t0, v0, v1\nmin t1, v0, v1\nfrc t2, v0\nlog t3, v1\nexp t0, t3\nmov o0, t0\n"},
};

} // namespace agalseeds
