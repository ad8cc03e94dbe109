# Independent check of the golden full reports: recomputes every number of the estimation
# with Python doubles and exact decimal rounding, and compares it with the report's columns.
# Run from anywhere: python3 engine/testdata/check_goldens.py
import struct, sys
from decimal import Decimal, ROUND_HALF_UP
import os
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', '..', 'data') + '/'
def f32(x): return struct.unpack('f', struct.pack('f', x))[0]
CD = {
6:[[1.1119,-2.9287,0.8507,1.0921,5.4732,-1.9672],[1.2390,-0.6865,-0.2745,1.3207,5.3751,0.2133],[1.1884,0.0421,-0.5156,1.5996,2.6268,4.3701],[1.2046,0.3037,-0.5656,2.0779,-1.7908,9.4126],[1.2586,0.4236,-0.5898,2.7705,-7.3403,14.9352],[1.2240,0.4222,-0.5456,4.1520,-12.2448,19.2349],[1.1772,0.3486,-0.4624,6.9650,-13.9160,19.9542]],
7:[[1.0819,-3.0005,0.8689,1.0900,5.4443,-1.9721],[1.2846,-0.6181,-0.3024,1.3079,5.5568,0.2021],[1.2223,0.0851,-0.4704,1.5173,2.6755,4.7471],[1.1905,0.2631,-0.4487,1.9399,-2.2739,10.3876],[1.1911,0.3152,-0.4291,2.6157,-8.4819,16.5153],[1.1564,0.3017,-0.3958,4.0794,-13.8308,21.1866],[1.1307,0.2596,-0.3538,7.1796,-15.3880,21.7892]],
8:[[1.1461,-2.2536,0.6259,1.0959,5.5864,-1.9949],[1.2231,-0.4301,-0.2245,1.2921,5.5897,0.3631],[1.1593,0.0581,-0.3479,1.5021,2.4692,5.0927],[1.1404,0.1991,-0.3487,1.9347,-2.6419,10.8533],[1.1540,0.2511,-0.3506,2.6197,-8.9693,17.0981],[1.1336,0.2556,-0.3428,4.1317,-14.3550,21.8247],[1.1201,0.2362,-0.3268,7.3657,-15.8083,22.3005]],
9:[[1.1415,-2.7070,0.7663,1.0970,5.5628,-1.9956],[1.2563,-0.5381,-0.2637,1.3062,5.5677,0.2962],[1.1851,0.0633,-0.4177,1.5305,2.5528,4.8962],[1.1720,0.2341,-0.4272,1.9991,-2.4261,10.4282],[1.1865,0.3080,-0.4452,2.7632,-8.4065,16.1787],[1.1746,0.3314,-0.4537,4.3468,-13.2436,20.1990],[1.1639,0.3190,-0.4435,7.5242,-14.2013,20.0162]]}
PH = {
1:[[0.6892,-1.6937,0.6464,0.0106,1.1703,0.5129,-0.3850],[1.3625,-0.3778,-0.2892,-0.0041,1.6955,4.1320,-0.1635],[1.0877,0.0197,-0.2986,0.0024,1.8296,2.9020,3.4707],[0.7500,0.0532,-0.1106,0.0115,2.1783,-2.5688,9.0883],[0.5605,0.0222,0.0170,0.0171,2.8836,-10.3282,15.4301],[0.5024,0.0028,0.0048,0.0180,4.4580,-17.1809,20.4296],[0.5326,0.0052,0.0256,0.0168,6.9351,-19.3871,23.4007]],
2:[[0.8274,-1.5854,0.5949,0.0097,1.3092,1.9474,-0.7982],[1.3129,-0.2457,-0.2329,-0.0031,1.6897,4.6176,-0.0173],[1.0632,0.0196,-0.1996,0.0021,1.8368,2.6370,4.0305],[0.8236,0.0293,-0.0684,0.0081,2.2036,-3.3520,9.9233],[0.6895,0.0068,0.0032,0.0119,2.9955,-11.4013,16.3441],[0.6098,-0.0014,0.0166,0.0141,4.7734,-17.8850,20.8883],[0.5615,0.0040,0.0073,0.0159,7.4495,-19.0513,23.0529]],
3:[[0.6749,-1.7580,0.6805,0.0109,1.1922,0.7940,-0.5425],[1.3716,-0.3652,-0.2966,-0.0041,1.7173,4.3117,-0.1653],[1.0899,0.0299,-0.2887,0.0024,1.8631,2.8767,3.5848],[0.7694,0.0548,-0.0934,0.0108,2.1808,-2.7219,9.3705],[0.6156,0.0231,0.0298,0.0149,2.7654,-10.8808,16.2255],[0.6077,0.0040,0.0573,0.0141,4.1378,-18.6219,22.2390],[0.6952,0.0018,0.0306,0.0109,6.4885,-22.2001,26.4911]],
4:[[0.7194,-1.3143,0.5432,0.0093,1.2779,1.5714,-0.6994],[1.2671,-0.2996,-0.2105,-0.0029,1.7471,4.2638,-0.0752],[1.0668,0.0017,-0.2424,0.0019,1.9107,2.7285,3.5881],[0.7833,0.0307,-0.1103,0.0098,2.3172,-2.6259,9.0238],[0.5765,0.0068,-0.0202,0.0165,3.2087,-9.8891,14.7339],[0.4115,0.0014,0.0083,0.0213,5.1141,-15.3263,18.2507],[0.3071,0.0111,0.0129,0.0251,7.6383,-15.5739,19.7669]],
5:[[0.7210,-1.4686,0.5746,0.0095,1.2136,0.9740,-0.5247],[1.3115,-0.3360,-0.2475,-0.0034,1.7025,4.1569,-0.1232],[1.0768,0.0109,-0.2695,0.0021,1.8360,2.8632,3.5220],[0.7682,0.0439,-0.1090,0.0105,2.1882,-2.6521,9.1691],[0.5769,0.0176,0.0038,0.0165,2.9682,-10.3053,15.3161],[0.4845,0.0034,0.0036,0.0187,4.6526,-16.6920,19.8534],[0.4760,0.0071,0.0246,0.0189,7.1425,-18.3021,22.4168]]}
def fixed(v, w, d):
    s = str(Decimal(v).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP))
    neg = s.startswith('-'); s = s.lstrip('-')
    if d > 0 and s.startswith('0.'): s = s[1:]
    if d == 0: s += '.'
    s = ('-' if neg and v < 0 else '') + s
    return '*'*w if len(s) > w else s.rjust(w)
def tenth(v):
    return float(Decimal(10*v).quantize(Decimal(1), rounding=ROUND_HALF_UP))/10
def table(sex, f):
    rows = 41 if f <= 5 else 25; lab = 5 if f <= 5 else 7
    cols = [lab+2, lab+11, lab+20, lab+38, lab+47, lab+56, lab+65]
    lines = open(DATA+'TAB%d%d' % (sex, f)).read().split('\n')
    return [[float(l[c:c+7]) for c in cols] for l in lines[:rows]]
def check(dataset, report):
    L = open(dataset).read().split('\n')
    h = L[1]
    month, year, sex = int(h[0:2]), int(h[3:7]), int(h[8])
    m = float(h[10:15]) if h[10:15].strip() else 0.0
    dtype = int(h[16])
    if dtype <= 3:
        r1 = [float(L[2][10*i:10*i+10]) for i in range(7)]; r2 = [float(L[3][10*i:10*i+10]) for i in range(7)]
        w = [float(L[4][10*i:10*i+10]) for i in range(7)]
    else:
        r1 = [float(L[2][6*i:6*i+6]) for i in range(7)]; r2 = [float(L[3][6*i:6*i+6]) for i in range(7)]
    P = []; S = []
    for i in range(7):
        if dtype == 1: P.append(r1[i]/w[i]); S.append(r2[i]/w[i])
        if dtype == 2: P.append(r1[i]/w[i]); S.append((r1[i]-r2[i])/w[i])
        if dtype == 3: P.append((r1[i]+r2[i])/w[i]); S.append(r1[i]/w[i])
        if dtype == 4: P.append(r1[i]); S.append((1-r2[i])*r1[i])
        if dtype == 5: P.append(r1[i]); S.append(r2[i])
    default = m == 0
    if default: m = 27.0
    R1 = P[0]/P[1]; R2 = P[1]/P[2]; D = [1 - S[i]/P[i] for i in range(7)]
    E = year + (month - 0.5)/12
    res = {}
    for f in range(1, 10):
        T = table(sex, f); N = len(T)
        for i in range(7):
            if f >= 6:
                c = [f32(x) for x in CD[f][i]]
                k = c[0] + c[1]*R1 + c[2]*R2; t = c[3] + c[4]*R1 + c[5]*R2
            else:
                c = [f32(x) for x in PH[f][i]]
                k = c[0] + c[1]*R1 + c[2]*R2 + c[3]*m; t = c[4] + c[5]*R1 + c[6]*R2
            q = k*D[i]
            if not q > 0: q = f32(1e-7)
            if not q < 1: q = f32(0.9999999)
            ref = E - t
            if q > T[0][i]: q1 = q41 = q5 = f32(0.999)
            elif q < T[N-1][i]: q1 = q41 = q5 = 0.0
            else:
                r = next(r for r in range(1, N) if T[r][i] <= q)
                F = (q - T[r-1][i])/(T[r][i] - T[r-1][i])
                q1 = T[r-1][0]*(1-F) + T[r][0]*F; q5 = T[r-1][3]*(1-F) + T[r][3]*F
                q41 = (q5 - q1)/(1 - q1)
            res[f, i] = (q, tenth(t), tenth(ref), q1, q41, q5)
    out = [l for l in open(report, newline='').read().split('\r\n')]
    # the Coale-Demeny section starts at the second page mark
    marks = [n for n, l in enumerate(out) if l == '1']
    cd, te = marks[1], marks[2]
    bad = 0; count = 0
    def expect(line, col, w, text):
        nonlocal bad, count
        count += 1
        got = out[line][col-1:col-1+w]
        if got != text:
            bad += 1; print('MISMATCH', report, line+1, col, repr(got), repr(text))
    for base, fams, qw, qcol, tcol, step, dcol, vcol, sstep in (
            (cd, [6,7,8,9], 10, 52, 66, 19, 23, 32, 27),
            (te, [1,2,3,4,5], 7, 52, 63, 16, 20, 29, 24)):
        for i in range(7):
            ln = base + 10 + i
            expect(ln, 10, 10, fixed(P[i], 10, 3)); expect(ln, 20, 10, fixed(S[i], 10, 3))
            expect(ln, 35, 4, fixed(D[i], 4, 3))
            for n, f in enumerate(fams):
                q, t, ref, q1, q41, q5 = res[f, i]
                expect(ln, qcol + n*step, qw, fixed(q, qw, 3)); expect(ln, tcol + n*step, 4, fixed(t, 4, 1))
        off = 2 if base == te else 0
        for tstart, idx in ((26, 3), (37, 4), (48, 5)):
            for i in range(7):
                ln = base + tstart + off + i
                for n, f in enumerate(fams):
                    expect(ln, dcol + n*sstep, 6, fixed(res[f, i][2], 6, 1))
                    expect(ln, vcol + n*sstep, 4, fixed(res[f, i][idx], 4, 3))
        if base == te:
            expect(base + 18, 28, 5, fixed(m, 5, 2))
    print(report, 'checked', count, 'fields,', bad, 'mismatches')
    return bad
bad = 0
for n in range(1, 7):
    bad += check(DATA + 'CHILD%d.DAT' % n, os.path.join(HERE, 'child%d.res' % n))
bad += check(os.path.join(HERE, 'west-t1-edge.dat'), os.path.join(HERE, 'west-t1-edge.res'))
sys.exit(1 if bad else 0)
