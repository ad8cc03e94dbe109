# Independent check of the layout of the golden reports: every line is rebuilt from its items
# (blank counts, texts, fields) and every stated column range is checked twice, against the
# items before it and against the file. Numbers are only checked for their form here; their
# values are checked by check_goldens.py.
# Run from anywhere: python3 engine/testdata/check_columns.py
import glob, os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))


class Item:
    def __init__(self, kind, width, arg=None, cols=None):
        self.kind, self.width, self.arg, self.cols = kind, width, arg, cols


def B(n, cols=None): return Item('blank', n, None, cols)
def T(s, cols=None): return Item('text', len(s), s, cols)
def I(w, cols=None): return Item('int', w, None, cols)
def R(w, d, cols=None): return Item('real', w, d, cols)
def X(w, cols=None): return Item('any', w, None, cols)
def RULE(c, a, b): return Item('text', b - a + 1, c * (b - a + 1), (a, b))


def real_ok(s, w, d):
    if s == '*' * w: return True
    body = r'-?([1-9]\d*)?\.\d{%d}' % d if d > 0 else r'-?(0|[1-9]\d*)\.'
    return re.fullmatch(r' *' + body, s) is not None and s.strip() != '.' and len(s) == w


def int_ok(s, w):
    return s == '*' * w or re.fullmatch(r' *-?(0|[1-9]\d*)', s) is not None


problems = []
checked = 0


def line(out, n, items, what):
    """Checks line n of out against items."""
    global checked
    checked += 1
    got = out[n]
    col = 1
    for it in items:
        a, b = col, col + it.width - 1
        if it.cols and it.cols != (a, b):
            problems.append('%s: layout arithmetic: %r at %d-%d, stated %d-%d' %
                            (what, it.arg or it.kind, a, b, *it.cols))
        s = got[a - 1:b]
        ok = len(s) == it.width and {
            'blank': lambda: s == ' ' * it.width,
            'text': lambda: s == it.arg,
            'int': lambda: int_ok(s, it.width),
            'real': lambda: real_ok(s, it.width, it.arg),
            'any': lambda: True,
        }[it.kind]()
        if not ok:
            problems.append('%s line %d cols %d-%d: got %r, want %s %r' %
                            (what, n + 1, a, b, s, it.kind, it.arg))
        col = b + 1
    if len(got) != col - 1:
        problems.append('%s line %d: length %d, want %d' % (what, n + 1, len(got), col - 1))


def empty(out, n, what):
    global checked
    checked += 1
    if out[n] != '':
        problems.append('%s line %d: want an empty line, got %r' % (what, n + 1, out[n]))


def page_mark(out, n, what):
    global checked
    checked += 1
    if out[n] != '1':
        problems.append('%s line %d: want the page mark, got %r' % (what, n + 1, out[n]))


SEX = {'MALES' + ' ' * 11, 'FEMALES' + ' ' * 9, 'BOTH SEX' + 'ES' + ' ' * 6}
MONTHS = [m + ' ' for m in 'JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC'.split()]
LABEL = [I(2), T('-'), I(2)]


def title_block(out, n, indent, lead, what, title_cols, sex_cols, date_cols):
    """Lines 2 to 4 of a report block: title, sex name, enumeration date."""
    line(out, n, [B(indent), T(lead, lead_cols(indent, lead)), B(1), X(72, title_cols)], what)
    line(out, n + 1, [B(indent), X(16, sex_cols)], what)
    if out[n + 1][indent:indent + 16] not in SEX:
        problems.append('%s line %d: sex name %r' % (what, n + 2, out[n + 1][indent:]))
    line(out, n + 2, [B(indent), T('ENUMERATION DATE: ', (indent + 1, indent + 18)),
                      X(4, (date_cols, date_cols + 3)), I(4, (date_cols + 4, date_cols + 7))],
         what)
    if out[n + 2][date_cols - 1:date_cols + 3] not in MONTHS:
        problems.append('%s line %d: month name' % (what, n + 3))
    return out[n][len(lead) + indent + 1:]


def lead_cols(indent, lead):
    return (indent + 1, indent + len(lead))


def input_report(out, what):
    """The input report from line 1; returns the index of the line after it."""
    page_mark(out, 0, what)
    title = title_block(out, 1, 9, 'INPUT DATA FOR', what, (25, 96), (10, 25), 28)
    empty(out, 4, what)
    empty(out, 5, what)
    heading4 = out[9]
    if heading4[25:30] == 'Women':
        dtype = {'Ever Born      Surviving': 1, 'Ever Born        Dead': 2,
                 'Surviving        Dead': 3}.get(heading4[38:].rstrip(), 0)
        rule = [B(9), RULE('-', 10, 18), B(5), RULE('-', 24, 32), B(6), RULE('-', 39, 47), B(6),
                RULE('-', 54, 62)]
        line(out, 6, rule, what)
        line(out, 7, [B(9), T('Age Group', (10, 18)), B(7), T('Number', (26, 31)), B(7),
                      T('Number of', (39, 47)), B(6), T('Number of', (54, 62))], what)
        line(out, 8, [B(12), T('of', (13, 14)), B(13), T('of', (28, 29)), B(9),
                      T('Children', (39, 46)), B(7), T('Children', (54, 61))], what)
        start = [B(11), T('Women', (12, 16)), B(9), T('Women', (26, 30)), B(8)]
        last = {1: [T('Ever Born', (39, 47)), B(6), T('Surviving', (54, 62))],
                2: [T('Ever Born', (39, 47)), B(8), T('Dead', (56, 59))],
                3: [T('Surviving', (39, 47)), B(8), T('Dead', (56, 59))]}
        if dtype == 0:
            problems.append('%s: heading line 4 of a count table: %r' % (what, heading4))
            dtype = 1
        line(out, 9, start + last[dtype], what)
        line(out, 10, rule, what)
        for i in range(7):
            line(out, 11 + i, [B(11), I(2, (12, 13)), T('-', (14, 14)), I(2, (15, 16)),
                               R(15, 0, (17, 31)), R(15, 0, (32, 46)), R(15, 0, (47, 61))], what)
            check_label(out, 11 + i, 12, i, what)
    else:
        dtype = 4 if 'Proportion' in out[7] else 5
        rule = [B(9), RULE('-', 10, 18), B(12), RULE('-', 31, 37), B(11), RULE('-', 49, 59)]
        line(out, 6, rule, what)
        if dtype == 4:
            line(out, 7, [B(9), T('Age Group', (10, 18)), B(12), T('Average', (31, 37)), B(11),
                          T('Proportion', (49, 58)), B(2, (59, 60))], what)
        else:
            line(out, 7, [B(9), T('Age Group', (10, 18)), B(12), T('Average', (31, 37)), B(11),
                          T('Average No.', (49, 59)), B(1, (60, 60))], what)
        line(out, 8, [B(12), T('of', (13, 14)), B(16), T('Parity', (31, 36)), B(12),
                      T('of Children', (49, 59)), B(1, (60, 60))], what)
        if dtype == 4:
            line(out, 9, [B(11), T('Woman', (12, 16)), B(35), T('Dead', (52, 55)),
                          B(5, (56, 60))], what)
        else:
            line(out, 9, [B(11), T('Woman', (12, 16)), B(32), T('Surviving', (49, 57)),
                          B(3, (58, 60))], what)
        line(out, 10, rule, what)
        for i in range(7):
            line(out, 11 + i, [B(11), I(2, (12, 13)), T('-', (14, 14)), I(2, (15, 16)),
                               R(20, 3, (17, 36)), R(20, 3, (37, 56))], what)
            check_label(out, 11 + i, 12, i, what)
    n = 18
    default = False
    if n + 2 < len(out) and out[n + 2].startswith('         MEAN AGE AT MATERNITY WAS'):
        empty(out, n, what)
        empty(out, n + 1, what)
        line(out, n + 2, [B(9), T('MEAN AGE AT MATERNITY WAS NOT GIVEN.  THE DEFAULT VALUE OF '
                                  '27.0 WILL BE USED.')], what)
        n += 3
        default = True
    return n, title, default


def check_label(out, n, col, i, what):
    want = '%2d-%2d' % (15 + 5 * i, 19 + 5 * i)
    if out[n][col - 1:col + 4] != want:
        problems.append('%s line %d: age group label %r, want %r' %
                        (what, n + 1, out[n][col - 1:col + 4], want))


def section(out, s, cd, title, default, what):
    """The Coale-Demeny (cd) or Tessaravendill section from line s; returns its length."""
    what = what + (' CD' if cd else ' TV')
    page_mark(out, s, what)
    got_title = title_block(out, s + 1, 12, 'INDIRECT ESTIMATION OF EARLY AGE MORTALITY FOR', what,
                            (60, 131), (13, 28), 31)
    if got_title != title:
        problems.append('%s: title differs from the input report' % what)
    eq = [B(3), RULE('=', 4, 131)]
    dash = [B(3), RULE('-', 4, 131)]
    line(out, s + 4, eq, what)
    age7 = [B(2), T(' AGE OF ', (3, 10)), B(7), T('CHILDREN', (18, 25)), B(6),
            T('PROPORTION', (32, 41)), B(3), T('AGE', (45, 47))]
    age8 = [B(2), T(' WOMAN  ', (3, 10)), B(4), T('BORN', (15, 18)), B(2),
            T('SURVIVING', (21, 29)), B(5), T('DEAD', (35, 38)), B(7), T('x', (46, 46))]
    main = [B(3), I(2, (4, 5)), T('-', (6, 6)), I(2, (7, 8)), B(1), R(10, 3, (10, 19)),
            R(10, 3, (20, 29)), B(5), R(4, 3, (35, 38)), B(6), I(2, (45, 46)), B(5)]
    if cd:
        line(out, s + 5, [B(16), T('AVERAGE NO.', (17, 27)), B(54),
                          T('COALE-DEMENY MODELS', (82, 100))], what)
        line(out, s + 6, age7 + [B(34), T('(TRUSSELL EQUATIONS)', (82, 101))], what)
        line(out, s + 7, age8 + [B(14), T(' NORTH  ', (61, 68)), B(11), T(' SOUTH  ', (80, 87)),
                                 B(11), T('  EAST  ', (99, 106)), B(11), T('  WEST  ', (118, 125)),
                                 B(4)], what)
        h9 = [B(57)]
        for k, (q, t) in enumerate(((58, 66), (77, 85), (96, 104), (115, 123))):
            h9 += ([B(7)] if k else []) + [T('q(x)', (q, q + 3)), B(4), T('t(x)', (t, t + 3))]
        line(out, s + 8, h9, what)
        fam = []
        for q, p in ((52, 65), (71, 84), (90, 103), (109, 122)):
            fam += [R(10, 3, (q, q + 9)), B(3), T('(', (p, p)), R(4, 1, (p + 1, p + 4)),
                    T(')', (p + 5, p + 5))]
    else:
        line(out, s + 5, [B(16), T('AVERAGE NO.', (17, 27)), B(53),
                          T('TESSARAVENDILL MODELS', (81, 101))], what)
        line(out, s + 6, age7 + [B(30), T('(PALLONI-HELIGMAN EQUATIONS)', (78, 105))], what)
        names = ['LATIN AM', 'CHILEAN ', 'SO ASIAN', 'FAR EAST', 'GENERAL ']
        h8 = age8 + [B(9)]
        for k, c in enumerate((56, 72, 88, 104, 120)):
            h8 += ([B(8)] if k else []) + [T(names[k], (c, c + 7))]
        line(out, s + 7, h8 + [B(4)], what)
        h9 = [B(54)]
        for k, (q, t) in enumerate(((55, 63), (71, 79), (87, 95), (103, 111), (119, 127))):
            h9 += ([B(4)] if k else []) + [T('q(x)', (q, q + 3)), B(4), T('t(x)', (t, t + 3))]
        line(out, s + 8, h9, what)
        fam = []
        for q, p in ((52, 62), (68, 78), (84, 94), (100, 110), (116, 126)):
            fam += [R(7, 3, (q, q + 6)), B(3), T('(', (p, p)), R(4, 1, (p + 1, p + 4)),
                    T(')', (p + 5, p + 5))]
    line(out, s + 9, dash, what)
    x = [1, 2, 3, 5, 10, 15, 20]
    for i in range(7):
        line(out, s + 10 + i, main + fam, what)
        check_label(out, s + 10 + i, 4, i, what)
        if out[s + 10 + i][44:46] != '%2d' % x[i]:
            problems.append('%s line %d: exact age' % (what, s + 11 + i))
    empty(out, s + 17, what)
    n = s + 18
    if not cd:
        mean = [B(3), T('MEAN AGE AT MATERNITY = ', (4, 27)), R(5, 2, (28, 32))]
        if default:
            mean += [B(2), T('(DEFUALT VALUE USED)', (35, 54))]
        line(out, n, mean, what)
        empty(out, n + 1, what)
        n += 2
    line(out, n, eq, what)
    if cd:
        h = [T('   COALE-DEMENY: ', (1, 17)), B(9), T(' NORTH  ', (27, 34)), B(19),
             T(' SOUTH  ', (54, 61)), B(19), T('  EAST  ', (81, 88)), B(19),
             T('  WEST  ', (108, 115)), B(10)]
        ref = [B(2), T(' AGE OF ', (3, 10))]
        for k, c in enumerate((23, 50, 77, 104)):
            ref += [B(12 if k == 0 else 18), T('REFERENCE', (c, c + 8))]
        ref += [B(9)]
        date = [B(2), T(' WOMAN  ', (3, 10))]
        for k, (c, q) in enumerate(((23, 34), (50, 61), (77, 88), (104, 115))):
            date += [B(12 if k == 0 else 15), T('DATE', (c, c + 3)), B(7), T('q', (q, q))]
        date += [B(5)]
        summ = [B(3)] + LABEL
        for c, v in ((23, 32), (50, 59), (77, 86), (104, 113)):
            summ += [B(14), R(6, 1, (c, c + 5)), B(3), R(4, 3, (v, v + 3))]
        note1 = [B(3), T('NOTE: A q VALUE OF .999 DENOTES VALUE BELOW A LEVEL 1 MODEL LIFE TABLE',
                         (4, 73))]
        note2 = [B(15), T('"', (16, 16)), B(6), T('.000', (23, 26)), B(7), T('"', (34, 34)), B(7),
                 T('ABOVE A LEVEL 25', (42, 57)), B(9), T('"', (67, 67))]
    else:
        h = [T('   TESSARAVENDILL:', (1, 18)), B(1)]
        for k, c in enumerate((20, 44, 68, 92, 116)):
            h += ([B(16)] if k else []) + [T(names[k], (c, c + 7))]
        h += [B(15, (124, 138))]
        ref = [B(2), T(' AGE OF ', (3, 10))]
        for k, c in enumerate((20, 44, 68, 92, 116)):
            ref += [B(9 if k == 0 else 15), T('REFERENCE', (c, c + 8))]
        ref += [B(6)]
        date = [B(2), T(' WOMAN  ', (3, 10))]
        for k, (c, q) in enumerate(((20, 31), (44, 55), (68, 79), (92, 103), (116, 127))):
            date += [B(9 if k == 0 else 12), T('DATE', (c, c + 3)), B(7), T('q', (q, q))]
        date += [B(5)]
        summ = [B(3)] + LABEL
        for c, v in ((20, 29), (44, 53), (68, 77), (92, 101), (116, 125)):
            summ += [B(11), R(6, 1, (c, c + 5)), B(3), R(4, 3, (v, v + 3))]
        note1 = [B(3), T('NOTE: A q VALUE OF .999 DENOTES VALUE FROM TABLE WITH LIFE EXPECTANCY '
                         'LESS THAN 35', (4, 85))]
        note2 = [B(15), T('"', (16, 16)), B(6), T('.000', (23, 26)), B(23), T('"', (50, 50)),
                 B(23), T('GREATER THAN 75', (74, 88))]
    line(out, n + 1, h, what)
    line(out, n + 2, dash, what)
    line(out, n + 3, ref, what)
    line(out, n + 4, date, what)
    line(out, n + 5, dash, what)
    n += 6
    heads = [[T('INFANT MORTALITY RATE:  q(1)', (4, 31))],
             [T('PROBABILITY OF DYING BETWEEN AGES 1 AND 5:  q', (4, 48))],
             [T('PROBABILITY OF DYING BY AGE 5:  q(5)', (4, 39))]]
    for k, head in enumerate(heads):
        if k:
            line(out, n, dash, what)
            n += 1
        line(out, n, [B(3)] + head, what)
        if k == 1:
            line(out, n + 1, [B(46), T('4 1', (47, 49))], what)
        else:
            empty(out, n + 1, what)
        for i in range(7):
            line(out, n + 2 + i, summ, what)
            check_label(out, n + 2 + i, 4, i, what)
        empty(out, n + 9, what)
        n += 10
    line(out, n, eq, what)
    line(out, n + 1, note1, what)
    line(out, n + 2, note2, what)
    return n + 3 - s


def check(path):
    what = os.path.basename(path)
    raw = open(path, 'rb').read()
    if not raw.endswith(b'\r\n') or b'\n' in raw.replace(b'\r\n', b'') or \
            b'\r' in raw.replace(b'\r\n', b''):
        problems.append('%s: every line must end in CR LF and nothing else' % what)
    out = raw.decode('latin-1').split('\r\n')[:-1]
    n, title, default = input_report(out, what)
    rest = out[n:]
    if rest and rest[0] == '1':
        cd = section(out, n, True, title, default, what)
        tv = section(out, n + cd, False, title, default, what)
        if (cd, tv) != (59, 61):
            problems.append('%s: sections of %d and %d lines' % (what, cd, tv))
        if n + cd + tv != len(out):
            problems.append('%s: %d lines after the report' % (what, len(out) - n - cd - tv))
    elif len(rest) >= 4 and rest[3].strip() == 'ERROR IN INPUT DATA SHOWN ABOVE':
        for k in range(3): empty(out, n + k, what)
        line(out, n + 3, [B(9), T('ERROR IN INPUT DATA SHOWN ABOVE')], what)
        line(out, n + 4, [B(9), T('AVERAGE PARITY MUST BE BETWEEN 0 AND 10 AND CHILDREN SURVIVING')],
             what)
        line(out, n + 5, [B(9), T('MUST BE LESS OR EQUAL TO CHILDREN EVER BORN')], what)
        empty(out, n + 6, what)
        for k in range(n + 7, len(out)):
            line(out, k, [B(9), T('ERROR IN AGE GROUP ', (10, 28)), I(2, (29, 30)),
                          T('-', (31, 31)), I(2, (32, 33))], what)
    else:
        if len(rest) != 4:
            problems.append('%s: %d lines after the input report' % (what, len(rest)))
        empty(out, n, what)
        empty(out, n + 1, what)
        line(out, n + 2, [B(9), T('ERROR IN INPUT DATA:', (10, 29))], what)
        line(out, n + 3, [B(9), T('MEAN AGE AT MATERNITY OUT OF RANGE - MUST BE 15-50.')], what)


for path in sorted(glob.glob(os.path.join(HERE, '*.res'))):
    check(path)
for p in problems:
    print(p)
print('%d lines checked, %d problems' % (checked, len(problems)))
sys.exit(1 if problems else 0)
